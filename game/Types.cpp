#include "game/Types.h"

#include "platform/core/Widgets.h"

namespace m3 {

void RegisterAllTypes(TypeRegistry& types) {
  RegisterEngineTypes(types);
  // Pieces come before the board and the game flow, whose fields refer to them.
  RegisterPieceTypes(types);
  RegisterBoardTypes(types);
  RegisterFxTypes(types);
  RegisterHudTypes(types);
  RegisterGameFlowTypes(types);
}

const TypeRegistry& GameTypes() {
  static const TypeRegistry* types = [] {
    auto* t = new TypeRegistry();
    RegisterAllTypes(*t);
    return t;
  }();
  return *types;
}

}  // namespace m3
