#include "game/Types.h"

namespace m3 {

void RegisterFxTypes(TypeRegistry& types) { (void)types; }

}  // namespace m3
