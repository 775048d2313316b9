#include "game/CollectionGoal.h"
#include "game/GameManager.h"
#include "game/LevelGoal.h"
#include "game/Types.h"
#include "platform/core/ReflectCodecs.h"
#include "pieces/GamePiece.h"

namespace m3 {

void RegisterGameFlowTypes(TypeRegistry& types) {
  types.Add<CollectionGoal>("CollectionGoal", "One kind of piece to collect, and how many.",
                            [](TypeBuilder<CollectionGoal>& t) {
                              t.Field("prefabToCollect", &CollectionGoal::prefabToCollect,
                                      "Piece template to collect; a cleared piece counts when it shows the same "
                                      "sprite and has the same colour.");
                              t.Field("numberToCollect", &CollectionGoal::numberToCollect,
                                      "How many are still to be collected.", {.min = 1, .max = 50});
                            });
  types.Add<LevelGoal>("LevelGoal", "What a level asks of the player (use one of its variants).",
                       [](TypeBuilder<LevelGoal>& t) {
                         t.Field("scoreStars", &LevelGoal::scoreStars, "Score goals reached so far.");
                         t.Field("scoreGoals", &LevelGoal::scoreGoals,
                                 "Score goals in rising order: the first wins, the last is the top goal.",
                                 {.min = 0, .max = 100000000});
                         t.Field("movesLeft", &LevelGoal::movesLeft, "Moves left in a level counted by moves.",
                                 {.min = 0, .max = 10000});
                         t.Field("timeLeft", &LevelGoal::timeLeft, "Seconds left in a level counted by time.",
                                 {.min = 0, .max = 86400});
                         t.Field("levelCounter", &LevelGoal::levelCounter,
                                 "What limits the level, Timer or Moves; the scored and timed goals set it "
                                 "themselves.");
                       });
  types.Add<LevelGoalScored>("LevelGoalScored", "Reach the score goals within a number of moves.",
                             [](TypeBuilder<LevelGoalScored>& t) { t.template Base<LevelGoal>(); });
  types.Add<LevelGoalTimed>("LevelGoalTimed", "Reach the score goals within a number of seconds.",
                            [](TypeBuilder<LevelGoalTimed>& t) { t.template Base<LevelGoal>(); });
  types.Add<LevelGoalCollected>(
      "LevelGoalCollected", "Collect the given pieces and reach the score goals, within moves or seconds.",
      [](TypeBuilder<LevelGoalCollected>& t) {
        t.template Base<LevelGoal>();
        t.Field("collectionGoals", &LevelGoalCollected::collectionGoals, "Objects carrying a CollectionGoal each.");
      });
  types.Add<GameManager>("GameManager", "Runs the level; needs a level goal on the same object.",
                         [](TypeBuilder<GameManager>& t) {
                           t.Field("finale", &GameManager::finale,
                                   "A level counted in moves and won with moves left ends in a finale: each move "
                                   "left turns a random piece into a line bomb that goes off, scoring as any clear, "
                                   "before the result; a tap plays the rest at once. Off: the result comes at once.");
                           t.Field("finaleStepTime", &GameManager::finaleStepTime,
                                   "Seconds before and after each bomb of the finale goes off.", {.min = 0, .max = 5});
                           t.Action("BeginGame", &GameManager::BeginGame);
                           t.Action("ReloadScene", &GameManager::ReloadScene);
                           t.Action("NextLevel", &GameManager::NextLevel);
                           t.Action("RetryLevel", &GameManager::RetryLevel);
                           t.Action("OpenMap", &GameManager::OpenMap);
                         });
}

}  // namespace m3
