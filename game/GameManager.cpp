#include "game/GameManager.h"

namespace m3 {

// Placeholders until the game loop lands.
void GameManager::OnCreate() { Singleton<GameManager>::OnCreate(); }
void GameManager::OnActivate() {}
LevelGoal* GameManager::GetLevelGoal() const { return nullptr; }
void GameManager::BeginGame() { isReadyToBegin = true; }
void GameManager::ReloadScene() { isReadyToReload = true; }
void GameManager::UpdateMoves() {}
void GameManager::ScorePoints(GamePiece*, int, int) {}
void GameManager::AddTime(int) {}
void GameManager::UpdateCollectionGoals(GamePiece*) {}

}  // namespace m3
