#include "game/Types.h"

namespace m3 {

void RegisterPieceTypes(TypeRegistry& types) { (void)types; }

}  // namespace m3
