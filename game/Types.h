#pragma once
#include "platform/core/Reflect.h"
#include "shared/TypeRegistration.h"

namespace m3 {

// Every component type the game and the engine know, for the scene loader.
void RegisterAllTypes(TypeRegistry& types);

// The registry with all of the above, made once.
const TypeRegistry& GameTypes();

}  // namespace m3
