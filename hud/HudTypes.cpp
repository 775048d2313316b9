#include "game/Types.h"

namespace m3 {

void RegisterHudTypes(TypeRegistry& types) { (void)types; }

}  // namespace m3
