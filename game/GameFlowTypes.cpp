#include "game/Types.h"

namespace m3 {

void RegisterGameFlowTypes(TypeRegistry& types) { (void)types; }

}  // namespace m3
