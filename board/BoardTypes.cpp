#include "game/Types.h"

namespace m3 {

void RegisterBoardTypes(TypeRegistry& types) { (void)types; }

}  // namespace m3
