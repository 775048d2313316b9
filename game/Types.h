#pragma once
#include "platform/core/Reflect.h"

namespace m3 {

// Every component type the game and the engine know, for the scene loader.
// Each folder registers its own types in its own function.
void RegisterAllTypes(TypeRegistry& types);
void RegisterGameFlowTypes(TypeRegistry& types);  // game/
void RegisterPieceTypes(TypeRegistry& types);     // pieces/
void RegisterBoardTypes(TypeRegistry& types);     // board/
void RegisterHudTypes(TypeRegistry& types);       // hud/
void RegisterFxTypes(TypeRegistry& types);        // fx/

// The registry with all of the above, made once.
const TypeRegistry& GameTypes();

}  // namespace m3
