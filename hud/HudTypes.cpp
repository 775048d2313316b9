#include "game/Types.h"
#include "hud/ScoreManager.h"

namespace m3 {

void RegisterHudTypes(TypeRegistry& types) {
  types.Add<ScoreManager>("ScoreManager", "The level's score and its counting label.", [](TypeBuilder<ScoreManager>& t) {
    t.Field("currentScore", &ScoreManager::currentScore, "The true score.");
    t.Field("counterValue", &ScoreManager::counterValue, "The value the label shows; trails the score while counting.");
    t.Field("increment", &ScoreManager::increment, "Points each running count-up adds per frame.");
    t.Field("scoreText", &ScoreManager::scoreText, "Label that shows the score; may be absent.");
  });
}

}  // namespace m3
