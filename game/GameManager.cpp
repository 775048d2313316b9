/*
 * Runs a level from its opening window to the loading of the scene that follows. Creation finds
 * the goal and the board and subscribes to the board's events; activation prepares the panels and
 * starts one loop of routines: opening, play, settling, an optional finale, then the result. Event
 * handlers change score, moves, time and collection goals while the play routine keeps asking the
 * goal whether the level is over, so the two sides meet in shared state such as levelGoal and
 * isBoardOutOfMoves. Controls raise flags that the routines wait for.
 */
#include "game/GameManager.h"

#include <cstdint>
#include <string>

#include "board/Board.h"
#include "fx/SoundManager.h"
#include "game/Campaign.h"
#include "pieces/CollectionGoal.h"
#include "shared/GameEvents.h"
#include "game/LevelGoal.h"
#include "hud/RectXformMover.h"
#include "hud/ScoreManager.h"
#include "hud/UIManager.h"
#include "pieces/GamePiece.h"
#include "pieces/TimeBonus.h"

namespace m3 {

namespace {
// The window slides on at the opening and again with the result.
void SlideOn(MessageWindow& window) {
  // A window without a mover stays where the layout put it, and its messages are still set.
  if (auto* mover = window.GetComponent<RectXformMover>()) mover->MoveOn();
}

void ReportStage(Engine& engine, Stage stage) { engine.events().Publish(StageChanged{stage}); }
}  // namespace

void GameManager::OnCreate() {
  Singleton<GameManager>::OnCreate();
  // If the object is being destroyed after the singleton step, it must not subscribe, or one
  // cleared piece could be counted by two managers.
  if (gameObject().isDestroying()) return;
  levelGoal = GetComponent<LevelGoal>();
  // When the goal is the collecting variant, both references name the same component; otherwise
  // this one is empty, and that is how the code below tells whether there is anything to collect.
  levelGoalCollected = GetComponent<LevelGoalCollected>();
  board = engine().world().FindObjectOfType<Board>();
  // Creation steps all run before the first activation step, so this hears
  // the board from its first move and every piece from its first deal.
  EventChannel& events = engine().events();
  // The handlers capture this, so the subscriptions gathered in heard_ must not outlive the
  // manager.
  heard_.Add(events.Subscribe<PieceCleared>(
      [this](const PieceCleared& e) { CountClearedPiece(e.piece, e.multiplier, e.bonus); }));
  heard_.Add(events.Subscribe<MoveFinished>([this](const MoveFinished&) { UpdateMoves(); }));
  heard_.Add(events.Subscribe<TileBroken>([this](const TileBroken&) {
    if (levelGoalCollected) levelGoalCollected->CountBroken(CollectKind::BreakableTiles);
  }));
  heard_.Add(events.Subscribe<CageBroken>([this](const CageBroken&) {
    if (levelGoalCollected) levelGoalCollected->CountBroken(CollectKind::Cages);
  }));
  heard_.Add(events.Subscribe<BoardGaveUp>([this](const BoardGaveUp&) { BoardOutOfMoves(); }));
  // The handler changes the dealt bonus itself through the event: without a timer its seconds
  // would have no use, so its value becomes 0.
  heard_.Add(events.Subscribe<TimeBonusDealt>([this](const TimeBonusDealt& e) {
    if (levelGoal && levelGoal->levelCounter == LevelCounter::Moves) e.bonus.bonusValue = 0;
  }));
}

// Keeps the manager's flag and the board's the same. Setting isGameOver directly would leave the
// board unaware of the end.
void GameManager::SetIsGameOver(bool value) {
  isGameOver = value;
  if (board) board->SetGameOver(value);
}

// Takes a cleared piece through score, time and collection in turn. AddTime checks the counter
// itself, so a bonus has no effect in a level counted by moves.
void GameManager::CountClearedPiece(GamePiece& piece, int multiplier, int bonus) {
  ScorePoints(&piece, multiplier, bonus);
  if (auto* timeBonus = piece.GetComponent<TimeBonus>()) AddTime(timeBonus->bonusValue);
  UpdateCollectionGoals(&piece);
}

// Without a level goal on its object there is no level to run: the manager
// then answers the board's calls and does nothing else.
void GameManager::OnActivate() {
  if (!levelGoal) return;
  if (levelGoalCollected) SetUpBreakGoals();
  const bool isTimed = levelGoal->levelCounter == LevelCounter::Timer;
  if (UIManager* ui = UIManager::Instance()) {
    if (ui->scoreMeter) ui->scoreMeter->SetupStars(&levelGoal->scoreGoals);
    if (ui->scoreGoalText && !levelGoal->scoreGoals.empty())
      ui->scoreGoalText->SetText(std::to_string(levelGoal->scoreGoals.front()));
    if (ui->levelNameText) ui->levelNameText->SetText(engine().scenes().active());
    if (levelGoalCollected) {
      ui->EnableColletionGoalLayout(true);
      ui->SetupCollectionGoalLayout(levelGoalCollected->collectionGoals);
    } else {
      ui->EnableColletionGoalLayout(false);
    }
    ui->EnableTimer(isTimed);
    ui->EnableMovesCounter(!isTimed);
  }
  // UpdateMoves takes this move back in a level counted by moves, so the label
  // shows the stored count.
  ++levelGoal->movesLeft;
  // A stored 20 has just become 21; this brings it back to 20 and publishes that number.
  UpdateMoves();
  StartRoutine(*this, ExecuteGameLoop());
}

// Goals of breakable tiles and cages learn from the board's starting layout
// how many there are and what they look like, before any panel shows them.
void GameManager::SetUpBreakGoals() {
  for (size_t i = 0; i < levelGoalCollected->collectionGoals.size(); ++i) {
    CollectionGoal* goal = levelGoalCollected->collectionGoals[i].get();
    if (!goal || goal->collects == CollectKind::Pieces) continue;
    const bool tiles = goal->collects == CollectKind::BreakableTiles;
    const int onBoard = !board ? 0 : tiles ? board->StartingBreakableTiles() : board->StartingCages();
    // A goal for every tile or cage ignores its stored number and takes the board's count, so it
    // cannot trigger the warning below.
    if (goal->everyOne) goal->numberToCollect = onBoard;
    // Asking for more than the board holds could never be met. With 12 asked for and 9 on the
    // board, the warning is logged and the goal becomes 9; without a board it becomes 0.
    if (goal->numberToCollect > onBoard) {
      engine().log().Warning("Collection goal " + std::to_string(i) + " asks for " +
                             std::to_string(goal->numberToCollect) + (tiles ? " breakable tiles" : " cages") +
                             ", and the board starts with " + std::to_string(onBoard) + "!");
      goal->numberToCollect = onBoard;
    }
    // A picture given in the data takes precedence over the board's.
    if (!goal->picture && board) goal->picture = tiles ? board->BreakableTileSprite() : board->CageSprite();
  }
}

LevelGoal* GameManager::GetLevelGoal() const { return levelGoal.get(); }

// StartGameRoutine polls this flag and does not clear it first, so a press that comes before its
// wait still counts.
void GameManager::BeginGame() { isReadyToBegin = true; }

// The choice is stored before the flag that releases EndGameRoutine. If several exits are pressed
// before the loop looks again, the last one holds.
void GameManager::ReloadScene() {
  exit_ = Exit::Reload;
  isReadyToReload = true;
}

void GameManager::NextLevel() {
  exit_ = Exit::Next;
  isReadyToReload = true;
}

void GameManager::RetryLevel() {
  exit_ = Exit::Retry;
  isReadyToReload = true;
}

void GameManager::OpenMap() {
  exit_ = Exit::Map;
  isReadyToReload = true;
}

// Besides finished moves, activation and each shot of the finale come through here, so listeners
// hear of all those changes in the same way. A timed level returns at once.
void GameManager::UpdateMoves() {
  if (!levelGoal || levelGoal->levelCounter != LevelCounter::Moves) return;
  --levelGoal->movesLeft;
  engine().events().Publish(MovesChanged{levelGoal->movesLeft});
}

void GameManager::ScorePoints(GamePiece* piece, int multiplier, int bonus) {
  if (!piece) return;
  if (ScoreManager* score = ScoreManager::Instance()) {
    // A deep enough cascade multiplies past any score: held at the most.
    const int points = ScoreManager::Saturated(int64_t{piece->scoreValue} * multiplier + bonus);
    // A piece worth 20 with multiplier 3 and bonus 10 adds 20 * 3 + 10 = 70. The product is taken
    // in 64 bits because an int could overflow before Saturated had a chance to limit it.
    score->AddScore(points);
    engine().events().Publish(PieceScored{*piece, multiplier, bonus, points, score->CurrentScore()});
    if (levelGoal) {
      // Must follow AddScore: stars and meter are worked out from the new total.
      levelGoal->UpdateScoreStars(score->CurrentScore());
      if (UIManager* ui = UIManager::Instance(); ui && ui->scoreMeter)
        ui->scoreMeter->UpdateScoreMeter(score->CurrentScore(), levelGoal->scoreStars);
    }
  }
  if (SoundManager* sound = SoundManager::Instance(); sound && piece->clearSound)
    sound->PlayClipAtPoint(piece->clearSound, {}, sound->fxVolume, true);
}

void GameManager::AddTime(int timeValue) {
  if (levelGoal && levelGoal->levelCounter == LevelCounter::Timer) levelGoal->AddTime(timeValue);
}

void GameManager::UpdateCollectionGoals(GamePiece* pieceToCheck) {
  if (levelGoalCollected) levelGoalCollected->UpdateGoals(pieceToCheck);
}

// --- The loop -------------------------------------------------------------------

Routine GameManager::ExecuteGameLoop() {
  // The routines below use levelGoal without a test, which holds because OnActivate starts this
  // loop only when there is a goal.
  co_await StartGameRoutine();
  co_await PlayGameRoutine();
  // Settling comes before both finale and result, so that clears still under way reach the score
  // first.
  co_await WaitForBoardRoutine(0.5f);
  if (finale && isWinner && levelGoal->levelCounter == LevelCounter::Moves && levelGoal->movesLeft > 0 && board)
    co_await FinaleRoutine();
  co_await EndGameRoutine();
}

Routine GameManager::StartGameRoutine() {
  ReportStage(engine(), Stage::Opening);
  UIManager* ui = UIManager::Instance();
  if (ui && ui->messageWindow) {
    MessageWindow& window = *ui->messageWindow;
    SlideOn(window);
    const std::vector<int>& goals = levelGoal->scoreGoals;
    window.ShowScoreMessage(goals.empty() ? 0 : window.opensWithScoreToWin ? goals.front() : goals.back());
    std::string goalLine;
    // A scene played alone, or one not in the campaign's list, leaves the line empty; the window
    // is told of the empty line too.
    if (const Campaign* campaign = Campaign::Of(engine()))
      if (const int index = campaign->IndexOfScene(engine().scenes().active()); index >= 0)
        goalLine = campaign->list().levels[static_cast<size_t>(index)].goal;
    window.ShowGoalLine(goalLine);
    if (levelGoal->levelCounter == LevelCounter::Timer)
      window.ShowTimedGoal(levelGoal->timeLeft);
    else
      window.ShowMovesGoal(levelGoal->movesLeft);
    if (levelGoalCollected) {
      window.ShowCollectionGoal(true);
      if (window.collectionGoalLayout)
        ui->SetupCollectionGoalLayout(levelGoalCollected->collectionGoals, window.collectionGoalLayout.get(), 80);
      // What must be collected is the goal a player has to read first; the
      // score that must also be reached is the first score goal.
      if (window.opensWithCollection) {
        const bool isTimed = levelGoal->levelCounter == LevelCounter::Timer;
        window.ShowCollectionOpening(goals.empty() ? 0 : goals.front(), isTimed ? window.timerIcon : window.movesIcon);
      }
    }
  }
  while (!isReadyToBegin) co_await RecheckNextFrame();
  // Looked up afresh, since any number of frames may have passed while the player read the window.
  if (UIManager* hud = UIManager::Instance(); hud && hud->screenFader) hud->screenFader->FadeOff();
  co_await WaitSeconds(0.5f);
  if (board) board->SetupBoard();
}

Routine GameManager::PlayGameRoutine() {
  ReportStage(engine(), Stage::Play);
  // The countdown starts here and not at activation, so reading the opening window costs no time.
  if (levelGoal->levelCounter == LevelCounter::Timer) levelGoal->StartCountdown();
  while (!isGameOver) {
    // Both answers come from the same pass, so isWinner matches the state that ended the level. A
    // board that gave up ends it as a loss, even with the goals met.
    isWinner = !isBoardOutOfMoves && levelGoal->IsWinner();
    SetIsGameOver(isBoardOutOfMoves || levelGoal->IsGameOver());
    co_await RecheckNextFrame();
  }
}

Routine GameManager::WaitForBoardRoutine(float delay) {
  ReportStage(engine(), Stage::Settling);
  if (board) {
    co_await WaitSeconds(board->swapTime);
    // A swap released just before the end starts its resolution only after
    // two swap times, so waiting for the refill alone could let the result
    // show while that swap still clears and scores.
    auto busy = [this] {
      // The board may go away between frames; that counts as not busy, so the wait still ends.
      if (!board) return false;
      const Board::Activity activity = board->activity();
      return activity.refilling || activity.swapping;
    };
    while (busy()) co_await NextFrame();
  }
  co_await WaitSeconds(delay);
}

// Each move left becomes a line bomb on a random piece, which goes off; a
// tap plays the rest at once, to the same end, because a shot waits only for
// the look of it: it draws, clears and lets the columns fall within the step.
Routine GameManager::FinaleRoutine() {
  ReportStage(engine(), Stage::Finale);
  // Kept before the shots spend the moves: a level won with 5 left reports 5 in LevelResult, not
  // the 0 the finale runs down to. A negative value there means that no finale ran.
  movesLeftAtWin_ = levelGoal->movesLeft;
  // Comparing with the count taken here ignores presses made during play. Once a new press raises
  // it, skipped() stays true and the remaining waits are passed over.
  const uint64_t presses = engine().input().presses();
  auto skipped = [&] { return engine().input().presses() != presses; };
  while (levelGoal->movesLeft > 0 && board) {
    // The move is spent before a piece is chosen, so the loop runs at most once for each move
    // left. If the board offers no piece, the finale stops early.
    UpdateMoves();
    GamePiece* bomb = board->FinaleTurnPiece();
    if (!bomb) break;
    // Held as a Ref and not as the bare pointer because the piece may be destroyed during the
    // wait; the shot is then dropped.
    const Ref<GamePiece> shot(bomb);
    if (!skipped()) co_await WaitSeconds(finaleStepTime);
    if (!board) break;
    if (shot) board->FinaleFire(shot.get());
    if (!skipped()) co_await WaitSeconds(finaleStepTime);
  }
  while (!skipped() && board && board->AnyPieceMoving()) co_await NextFrame();
  if (!skipped()) co_await WaitSeconds(0.5f);
}

Routine GameManager::EndGameRoutine() {
  ReportStage(engine(), Stage::Closing);
  // Forgets an exit asked for before the result, which would otherwise leave the level as soon as
  // the window came up.
  isReadyToReload = false;
  ScoreManager* score = ScoreManager::Instance();
  const int finalScore = score ? score->CurrentScore() : 0;
  if (engine().events().Heard<LevelResult>())
    engine().events().Publish(
        LevelResult{isWinner, finalScore, levelGoal->scoreStars, movesLeftAtWin_ >= 0 ? movesLeftAtWin_ : levelGoal->movesLeft,
                    levelGoal->timeLeft});
  Campaign* campaign = Campaign::Of(engine());
  // Recorded before the window opens, so whichever exit the player takes, the result is already
  // with the campaign.
  if (campaign) campaign->RecordResult(engine().scenes().active(), isWinner, finalScore, levelGoal->scoreStars);
  if (isWinner)
    ShowWinScreen();
  else
    ShowLoseScreen();
  co_await WaitSeconds(1.0f);
  if (UIManager* ui = UIManager::Instance(); ui && ui->screenFader) ui->screenFader->FadeOn();
  while (!isReadyToReload) co_await RecheckNextFrame();
  ReportStage(engine(), Stage::Reload);
  // Asked for again because the window may have stood open for a long time since the first lookup.
  campaign = Campaign::Of(engine());
  // Without a campaign there is no next level or map to go to, so all four exits load the active
  // scene again.
  if (!campaign || exit_ == Exit::Reload)
    engine().scenes().Load(engine().scenes().active());
  else if (exit_ == Exit::Next)
    campaign->Next();
  else if (exit_ == Exit::Retry)
    campaign->Retry();
  else
    campaign->OpenMap();
}

void GameManager::ShowWinScreen() {
  UIManager* ui = UIManager::Instance();
  if (ui && ui->messageWindow) {
    MessageWindow& window = *ui->messageWindow;
    SlideOn(window);
    window.ShowWinMessage();
    window.ShowGoalLine("");
    window.ShowFlowControls(true, Campaign::Of(engine()) != nullptr);
    window.ShowCollectionGoal(false);
    // A window with a result panel shows stars and score there; one without falls back to a
    // caption and an icon.
    if (window.HasResultPanel()) {
      ScoreManager* score = ScoreManager::Instance();
      window.ShowResult(levelGoal->scoreStars, score ? score->CurrentScore() : 0, "", false);
    } else {
      if (ScoreManager* score = ScoreManager::Instance())
        window.ShowGoalCaption("you scored\n" + std::to_string(score->CurrentScore()) + " points!", 0, 70);
      if (window.goalCompleteIcon) window.ShowGoalImage(window.goalCompleteIcon);
    }
  }
  // Outside the window's block, so the sound does not depend on there being a window.
  if (SoundManager* sound = SoundManager::Instance()) sound->PlayWinSound();
}

void GameManager::ShowLoseScreen() {
  UIManager* ui = UIManager::Instance();
  if (ui && ui->messageWindow) {
    MessageWindow& window = *ui->messageWindow;
    SlideOn(window);
    window.ShowLoseMessage();
    window.ShowGoalLine("");
    window.ShowFlowControls(false, Campaign::Of(engine()) != nullptr);
    window.ShowCollectionGoal(false);
    const char* outOf = levelGoal->levelCounter == LevelCounter::Timer ? "Out of time!" : "Out of moves!";
    if (window.HasResultPanel()) {
      ScoreManager* score = ScoreManager::Instance();
      const int points = score ? score->CurrentScore() : 0;
      // Say which goal was missed: the pieces still to collect (the
      // window's row shows them), else the score that was short.
      std::string detail = outOf;
      // Pieces come before points. With a first goal of 1000, one piece still to collect gives
      // "still to collect" at whatever score; everything collected at 800 points gives "1000
      // points needed"; otherwise the detail stays with the time or moves that ran out.
      bool showGoals = false;
      bool isCollected = true;
      if (levelGoalCollected)
        for (const Ref<CollectionGoal>& goal : levelGoalCollected->collectionGoals)
          if (!goal || goal->numberToCollect > 0) isCollected = false;
      if (!isCollected) {
        detail = "still to collect";
        // The row of goals can be shown only if the window has a layout for it; without one the
        // text stands alone.
        showGoals = window.collectionGoalLayout.get() != nullptr;
        if (ui && showGoals) ui->UpdateCollectionGoalLayout(window.collectionGoalLayout.get());
      } else if (levelGoalCollected && !levelGoal->scoreGoals.empty() && points < levelGoal->scoreGoals.front()) {
        detail = std::to_string(levelGoal->scoreGoals.front()) + " points needed";
      }
      window.ShowResult(levelGoal->scoreStars, points, detail, showGoals);
    } else {
      window.ShowGoalCaption(outOf, 0, 70);
      if (window.goalFailedIcon) window.ShowGoalImage(window.goalFailedIcon);
    }
  }
  if (SoundManager* sound = SoundManager::Instance()) sound->PlayLoseSound();
}

}  // namespace m3
