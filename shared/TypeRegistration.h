#pragma once
#include "platform/core/Reflect.h"

namespace m3 {

// Each game folder registers the component types it owns, in its own
// function; game/Types.h puts them together in the order their fields need.
void RegisterGameFlowTypes(TypeRegistry& types);  // game/
void RegisterPieceTypes(TypeRegistry& types);     // pieces/
void RegisterBoardTypes(TypeRegistry& types);     // board/
void RegisterHudTypes(TypeRegistry& types);       // hud/
void RegisterFxTypes(TypeRegistry& types);        // fx/

}  // namespace m3
