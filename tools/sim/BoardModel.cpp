/*
 * Plays a match-3 board forward as plain data, so that a bot can try moves without running the
 * scene. ModelRules::Read takes what stays fixed from the live components, and BoardModel::Read
 * then copies the cells, the score and the state of the random generator. Swap is the main entry:
 * it exchanges two pieces, and if that makes something it clears, collapses and fills until the
 * board is quiet, adding up game time on the way. Pieces are ids into pieces_, with -1 for none;
 * grid_ holds the ids and colours_ mirrors their colours. Random draws must come in the same
 * number and order as on the board, even where the result is dropped, or the two games drift
 * apart.
 */
#include "tools/sim/BoardModel.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <vector>

#include "board/Board.h"
#include "board/BoardDeadlock.h"
#include "board/BoardShuffler.h"
#include "board/ColourGrid.h"
#include "fx/SoundManager.h"
#include "pieces/CollectionGoal.h"
#include "game/GameManager.h"
#include "game/LevelGoal.h"
#include "hud/ScoreManager.h"
#include "hud/ScoreMeter.h"
#include "hud/ScoreStar.h"
#include "pieces/TimeBonus.h"
#include "hud/UIManager.h"

namespace m3::sim {

namespace {
// The board's own constants (board/), which the model's steps follow.
constexpr int kMaxFillReplacements = 100;
// A cleared list of four or more entries earns the bonus for each piece in it. The bonus is added
// after the multiplier: a piece worth 10 at multiplier 2 gives 10 * 2 + 20 = 40.
constexpr int kBonusListLength = 4;
constexpr int kClearBonus = 20;
// The number of shuffles in a row that may leave the board deadlocked before the game is given up.
constexpr int kMaxFruitlessShuffles = 3;
// The waits of a resolution, for its length in game time.
constexpr double kShuffleDelay = 1, kFrame = 1.0 / 60;
// What the greedy bot trades for the goals (as in Bot.cpp).
constexpr int kGoalPiece = 60, kCollectibleRow = 60, kCollectibleOut = 600;
}  // namespace

// KindOf uses this to decide whether two pieces can share an entry. A field added to ModelKind has
// to be compared here too, or pieces that differ only in it would be merged and take the values of
// the first.
bool ModelKind::operator==(const ModelKind& o) const {
  return colour == o.colour && scoreValue == o.scoreValue && isBomb == o.isBomb && bomb == o.bomb &&
         collectible == o.collectible && clearedByBomb == o.clearedByBomb && clearedAtBottom == o.clearedAtBottom &&
         clearSound == o.clearSound && shown == o.shown && sprite == o.sprite && timeBonus == o.timeBonus &&
         chance == o.chance && bonusValue == o.bonusValue;
}

// Returns the index of an equal kind, or appends a new one. Entries are not moved or removed here,
// so indices handed out earlier stay good.
int ModelRules::KindOf(const GamePiece& piece, bool asTemplate) {
  ModelKind k;
  k.colour = piece.matchValue;
  k.scoreValue = piece.scoreValue;
  // Bomb and Collectible are looked for in the piece itself, whereas the sprite and the time bonus
  // are separate components beside it.
  if (const auto* bomb = ComponentCast<const Bomb>(&piece)) {
    k.isBomb = true;
    k.bomb = bomb->bombType;
  }
  if (const auto* c = ComponentCast<const Collectible>(&piece)) {
    k.collectible = true;
    k.clearedByBomb = c->clearedByBomb;
    k.clearedAtBottom = c->clearedAtBottom;
  }
  // Only whether there is a sound matters: playing one costs a random draw for its pitch.
  k.clearSound = static_cast<bool>(piece.clearSound);
  if (const auto* shown = piece.GetComponent<SpriteRenderer>()) {
    k.shown = true;
    k.sprite = shown->sprite;
  }
  // A piece on the board has drawn its bonus already; only a template's
  // clones still draw.
  if (const auto* bonus = piece.GetComponent<TimeBonus>(); bonus && asTemplate) {
    k.timeBonus = true;
    k.chance = bonus->chanceForBonus;
    k.bonusValue = bonus->bonusValue;
  }
  for (size_t i = 0; i < kinds.size(); ++i)
    if (kinds[i] == k) return static_cast<int>(i);
  kinds.push_back(k);
  return static_cast<int>(kinds.size()) - 1;
}

ModelRules ModelRules::Read(Engine& engine, Board& board) {
  (void)engine;
  ModelRules r;
  // A template that is missing or has no GamePiece becomes -1 and is not left out, so that a
  // random index picks the same entry here as in the board's own list.
  auto templates = [&r](const std::vector<Prefab>& prefabs) {
    std::vector<int> out;
    for (const Prefab& p : prefabs) {
      const GamePiece* piece = p ? p->GetComponent<GamePiece>() : nullptr;
      out.push_back(piece ? r.KindOf(*piece, true) : -1);
    }
    return out;
  };
  r.pieceTemplates = templates(board.gamePiecePrefabs);
  r.collectibleTemplates = templates(board.collectiblePrefabs);
  // DropBomb indexes this table directly by bomb type and colour, so both bounds must cover the
  // enum values it can be asked for.
  for (int t = 0; t < 5; ++t)
    for (int c = 0; c < 12; ++c) {
      const Prefab p = board.BombTemplate(static_cast<BombType>(t), static_cast<MatchValue>(c));
      const GamePiece* piece = p ? p->GetComponent<GamePiece>() : nullptr;
      r.bombTemplates[t][c] = piece ? r.KindOf(*piece, true) : -1;
    }
  r.chanceForCollectible = board.chanceForCollectible;
  r.maxCollectibles = board.maxCollectibles;
  r.swapTime = board.swapTime;
  // A negative settle time means the same as the swap time: with a swapTime of 0.5 and -1 here,
  // the result is 0.5.
  r.swapSettleTime = board.swapSettleTime < 0 ? board.swapTime : board.swapSettleTime;
  r.clearDelay = board.clearDelay;
  r.collapseDelay = board.collapseDelay;
  r.landedDelay = board.landedDelay;
  r.rowFallTime = board.rowFallTime;
  r.refillDelay = board.refillDelay;
  r.refillWithCollapse = board.refillWithCollapse;
  r.deadlockTest = static_cast<bool>(board.boardDeadlock);
  r.shuffler = static_cast<bool>(board.boardShuffler);
  if (SoundManager* sound = SoundManager::Instance()) {
    r.sound = true;
    r.lowPitch = sound->lowPitch;
    r.highPitch = sound->highPitch;
    // Empty clips keep their place as false, because PlayBonusSound draws an index over the whole
    // list and draws a pitch only when there is a clip.
    for (const AudioClipRef& clip : sound->bonusClips) r.bonusClips.push_back(static_cast<bool>(clip));
  }
  r.scoreManager = ScoreManager::Instance() != nullptr;
  const GameManager* manager = GameManager::Instance();
  const LevelGoal* goal = manager ? manager->GetLevelGoal() : nullptr;
  r.levelGoal = goal != nullptr;
  // One entry for each star, a missing one included, so that starSounds lines up with the starLit
  // list of BoardModel::Read; ScorePoints uses one index for both.
  if (UIManager* ui = UIManager::Instance(); ui && ui->scoreMeter) {
    r.meter = true;
    for (const Ref<ScoreStar>& star : ui->scoreMeter->scoreStars) r.starSounds.push_back(star && star->starSound);
  }
  // A goal that is neither collected nor timed is played as a scored one.
  if (goal) {
    r.goal = dynamic_cast<const LevelGoalCollected*>(goal) ? Goal::Collected
             : dynamic_cast<const LevelGoalTimed*>(goal)   ? Goal::Timed
                                                           : Goal::Scored;
    r.counter = goal->levelCounter;
    r.scoreGoals = goal->scoreGoals;
    r.maxTime = goal->MaxTime();
    r.moveLimit = goal->movesLeft;
    if (const auto* collected = dynamic_cast<const LevelGoalCollected*>(goal))
      for (const Ref<CollectionGoal>& g : collected->collectionGoals) {
        // A missing goal still gets an entry, marked as not valid, so that index g means the same
        // goal here and in toCollect.
        CollectionLook look{nullptr, MatchValue::None, false};
        if (g && g->prefabToCollect)
          if (const auto* shown = g->prefabToCollect->GetComponent<SpriteRenderer>())
            look = {shown->sprite, g->prefabToCollect->matchValue, true};
        // Set after the assignment above, which replaces the whole look and would reset the kind.
        if (g) look.kind = g->collects;
        r.collection.push_back(look);
      }
  }
  return r;
}

// The model keeps a pointer to the rules, so they must outlive it. Reading may also add to
// rules.kinds, as pieces already on the board can be of kinds that no template has.
BoardModel BoardModel::Read(ModelRules& rules, Engine& engine, Board& board) {
  BoardModel m;
  m.rules_ = &rules;
  m.width_ = board.width;
  m.height_ = board.height;
  const size_t cells = static_cast<size_t>(board.width * board.height);
  m.grid_.assign(cells, -1);
  m.colours_ = ColourGrid(board.width, board.height);
  // A cell without a tile object is treated as a normal one with nothing to break.
  m.tiles_.assign(cells, TileType::Normal);
  m.breakable_.assign(cells, 0);
  for (int x = 0; x < board.width; ++x)
    for (int y = 0; y < board.height; ++y) {
      if (const Tile* tile = board.allTiles.at(x, y).get()) {
        m.tiles_[m.Cell(x, y)] = tile->tileType;
        m.breakable_[m.Cell(x, y)] = tile->breakableValue;
      }
      const GamePiece* piece = board.allGamePieces.at(x, y).get();
      if (!piece) continue;
      ModelPiece p;
      p.kind = rules.KindOf(*piece, false);
      p.colour = piece->matchValue;
      const auto* bonus = piece->GetComponent<TimeBonus>();
      // The bonus of a piece on the board is already settled, so it is taken from the component
      // and not drawn again.
      p.bonus = bonus ? bonus->bonusValue : 0;
      p.x = x;
      p.y = y;
      m.pieces_.push_back(p);
      // The piece has to be in pieces_ first, since Put looks up its colour there.
      m.Put(x, y, static_cast<int>(m.pieces_.size()) - 1);
    }
  // Pieces read from the board count as awake already; WakeNew starts with the first one made
  // after this.
  m.wakeFrom_ = m.pieces_.size();
  // Takes up the engine's generator where it stands, which is what lets the coming fills match
  // those of the board.
  m.random = engine.random();
  m.collectibleCount = board.collectibleCount;
  if (const ScoreManager* score = ScoreManager::Instance()) m.score = score->CurrentScore();
  const GameManager* manager = GameManager::Instance();
  if (const LevelGoal* goal = manager ? manager->GetLevelGoal() : nullptr) {
    m.stars = goal->scoreStars;
    m.movesLeft = goal->movesLeft;
    m.timeLeft = goal->timeLeft;
    // A missing goal is entered as -1. That is not 0, so such a level counts neither as complete
    // nor as won, and the steps that look for a number above 0 pass it by.
    if (const auto* collected = dynamic_cast<const LevelGoalCollected*>(goal))
      for (const Ref<CollectionGoal>& g : collected->collectionGoals) m.toCollect.push_back(g ? g->numberToCollect : -1);
  }
  if (UIManager* ui = UIManager::Instance(); ui && ui->scoreMeter)
    // A missing star never lights, so it never sounds: it counts as lit.
    for (const Ref<ScoreStar>& star : ui->scoreMeter->scoreStars) m.starLit.push_back(!star || star->activated);
  return m;
}

// Gives null for a cell without a present piece. Do not keep the pointer over a step that makes
// pieces, since Make appends to pieces_.
const ModelPiece* BoardModel::At(int x, int y) const {
  const int id = GridAt(x, y);
  return Present(id) ? &P(id) : nullptr;
}

// --- Piece lists, as board/PieceList.h has them --------------------------------

bool BoardModel::Contains(const List& l, int id) const {
  const int k = Key(id);
  for (int e : l)
    if (Key(e) == k) return true;
  return false;
}

// The list operations keep the engine's semantics (entries by identity, an
// absent entry once, the order of first finding) but look entries up in marks
// by piece id rather than walking the list: a cascade's unions were a tenth of
// a rollout. One stamp per look-up set, so nothing needs clearing.
namespace {
struct Marks {
  std::vector<uint32_t> stamp;
  uint32_t now = 0;
  // Hands out a number that no entry carries yet, so a new look-up set starts empty without any
  // clearing. New entries are 0, a number that is not handed out, and the list grows to twice the
  // need so that it grows rarely.
  uint32_t Next(size_t pieces) {
    if (stamp.size() < pieces) stamp.resize(pieces * 2, 0);
    if (++now == UINT32_MAX) {  // Run out: old stamps could match again.
      std::fill(stamp.begin(), stamp.end(), 0);
      now = 1;
    }
    return now;
  }
};
// One set for each thread, shared by the models on it. Marks mean something only within one list
// operation, so an operation must not start another while it still reads its own.
thread_local Marks marks;
}  // namespace

// Keeps the order of first finding: with pieces 3, 5 and 7 present, {3, -1, 5} and {5, -1, 7} give
// {3, -1, 5, 7}. The one absent entry is kept on purpose, as it counts towards the length that
// earns the clear bonus.
BoardModel::List BoardModel::Union(const List& a, const List& b) const {
  List out;
  out.reserve(a.size() + b.size());
  const uint32_t in = marks.Next(pieces_.size());
  bool absent = false;
  auto add = [&](int e) {
    const int k = Key(e);
    if (k < 0) {
      if (!absent) out.push_back(-1);
      absent = true;
    } else if (marks.stamp[static_cast<size_t>(k)] != in) {
      marks.stamp[static_cast<size_t>(k)] = in;
      out.push_back(k);
    }
  };
  for (int e : a) add(e);
  for (int e : b) add(e);
  return out;
}

// Serves both Intersection (inB true) and Difference (inB false). With a = {3, 5, 3} and b = {5}
// the first gives {5} and the second {3}; repeats in a are dropped either way.
BoardModel::List BoardModel::Filter(const List& a, const List& b, bool inB) const {
  // Entries of b carry one stamp; those already taken move on to the next.
  List out;
  // Both numbers are taken before anything is marked, because a Next that runs out wipes the
  // stamps and would lose the marks of b.
  const uint32_t ofB = marks.Next(pieces_.size());
  const uint32_t taken = marks.Next(pieces_.size());
  bool absentInB = false, absentTaken = false;
  for (int e : b) {
    const int k = Key(e);
    if (k < 0)
      absentInB = true;
    else
      marks.stamp[static_cast<size_t>(k)] = ofB;
  }
  for (int e : a) {
    const int k = Key(e);
    if (k < 0) {
      // The same rule for absent entries, which have no stamp: one is kept if its being in b
      // agrees with inB.
      if (absentInB == inB && !absentTaken) out.push_back(-1);
      absentTaken = absentTaken || absentInB == inB;
      continue;
    }
    uint32_t& stamp = marks.stamp[static_cast<size_t>(k)];
    if (stamp == taken || (stamp == ofB) != inB) continue;
    stamp = taken;
    out.push_back(k);
  }
  return out;
}

BoardModel::List BoardModel::Intersection(const List& a, const List& b) const { return Filter(a, b, true); }

BoardModel::List BoardModel::Difference(const List& a, const List& b) const { return Filter(a, b, false); }

// --- Lines ---------------------------------------------------------------------

void BoardModel::Put(int x, int y, int id) {
  // Changes the grid and the colour mirror together. Writing grid_ alone would leave the line
  // search looking at old colours. The piece's own x and y are left alone, so a caller that moves
  // a piece has to set them.
  grid_[Cell(x, y)] = id;
  colours_.at(x, y) = Present(id) ? static_cast<uint8_t>(P(id).colour) : ColourGrid::kEmpty;
}

void BoardModel::Recolour(int id) {
  const ModelPiece& p = P(id);
  // A piece may not be on the grid yet: a bomb just earned has the coordinates of a cell where a
  // matched piece still stands, and that piece's colour must not be overwritten.
  if (Inside(p.x, p.y) && GridAt(p.x, p.y) == id) colours_.at(p.x, p.y) = static_cast<uint8_t>(p.colour);
}

int BoardModel::Run(int x, int y, int dx, int dy) const { return colours_.Run(x, y, dx, dy, Limit()); }

// Looks only left and down, the sides that Fill and FillFromList have already been through, as
// they go column by column from the left and upwards in each.
bool BoardModel::HasMatchOnFill(int x, int y) const { return Run(x, y, -1, 0) >= 3 || Run(x, y, 0, -1) >= 3; }

BoardModel::List BoardModel::LinesAt(int x, int y) const {
  List out;
  if (!Inside(x, y)) return out;
  int cells[4 * Board::kMaxSide];
  const int n = colours_.LineCells(x, y, 3, Limit(), cells);
  // The cell numbers of ColourGrid are used directly as indices into grid_, so its numbering has
  // to agree with Cell().
  for (int i = 0; i < n; ++i) out.push_back(grid_[static_cast<size_t>(cells[i])]);
  return out;
}

BoardModel::List BoardModel::LinesAt(const List& pieces) const {
  // As the board gathers them: a cell once, in order of first finding, and
  // nothing at all without three of a colour anywhere.
  List out;
  // A quick way out for a quiet board, which spares the search around each piece.
  if (!colours_.HasRunOfThree()) return out;
  std::vector<bool> taken(grid_.size(), false);
  for (int e : pieces) {
    if (!Present(e)) continue;
    for (int c : LinesAt(P(e).x, P(e).y)) {
      const size_t cell = Cell(P(c).x, P(c).y);
      if (taken[cell]) continue;
      taken[cell] = true;
      out.push_back(c);
    }
  }
  return out;
}

BoardModel::List BoardModel::AllLines() const {
  List all;
  // The order of this scan becomes the order of the matches, and so the order in which ClearPieces
  // scores them.
  for (int x = 0; x < width_; ++x)
    for (int y = 0; y < height_; ++y)
      if (Present(GridAt(x, y))) all.push_back(GridAt(x, y));
  return LinesAt(all);
}

bool BoardModel::Deadlocked() const { return !BoardDeadlock::HasMoveOnColours(colours_, 3); }

// --- Bombs and collectibles ------------------------------------------------------

BoardModel::List BoardModel::RowPieces(int row) const {
  List l;
  for (int x = 0; x < width_; ++x)
    if (Present(GridAt(x, row))) l.push_back(GridAt(x, row));
  return l;
}

BoardModel::List BoardModel::ColumnPieces(int column) const {
  List l;
  for (int y = 0; y < height_; ++y)
    if (Present(GridAt(column, y))) l.push_back(GridAt(column, y));
  return l;
}

BoardModel::List BoardModel::AdjacentPieces(int x, int y) const {
  // Empty cells add their (absent) entry, as on the board.
  List l;
  for (int c = x - 1; c <= x + 1; ++c)
    for (int r = y - 1; r <= y + 1; ++r)
      if (Inside(c, r)) l.push_back(GridAt(c, r));
  return l;
}

// Collects what the bombs in the list hit, but does not follow a bomb that is itself hit; callers
// ask again for that. Colour bombs add nothing here, as Swap gathers their pieces by colour.
BoardModel::List BoardModel::BombedPieces(const List& l) const {
  List bombed;
  for (int e : l) {
    if (!Present(e) || !K(e).isBomb) continue;
    const ModelPiece& b = P(e);
    List area;
    switch (K(e).bomb) {
      case BombType::Column: area = b.x >= 0 && b.x < width_ ? ColumnPieces(b.x) : List{}; break;
      case BombType::Row: area = b.y >= 0 && b.y < height_ ? RowPieces(b.y) : List{}; break;
      case BombType::Adjacent: area = AdjacentPieces(b.x, b.y); break;
      case BombType::Color:
      case BombType::None: break;
    }
    bombed = RemoveCollectibles(Union(bombed, area));
  }
  return bombed;
}

BoardModel::List BoardModel::AllCollectibles() const {
  List l;
  // Goes row by row from the bottom, unlike the other scans of the board, and so sets the order in
  // which collectibles join a clear.
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const int id = GridAt(x, y);
      if (Present(id) && K(id).collectible && !Contains(l, id)) l.push_back(id);
    }
  return l;
}

// Takes out only the collectibles that a bomb may not clear; those marked clearedByBomb stay in
// the list.
BoardModel::List BoardModel::RemoveCollectibles(const List& l) const {
  List kept;
  for (int id : AllCollectibles())
    if (!K(id).clearedByBomb) kept.push_back(id);
  return Difference(l, kept);
}

// Row 0 is the bottom, the row towards which Collapse moves the pieces.
BoardModel::List BoardModel::BottomCollectibles() const {
  List l;
  for (int x = 0; x < width_; ++x) {
    const int id = GridAt(x, 0);
    if (Present(id) && K(id).collectible && K(id).clearedAtBottom) l.push_back(id);
  }
  return l;
}

// Makes the bomb a match has earned and returns its id, or -1 for fewer than four entries, no
// colour or no template. The bomb is not put on the grid here, because its cell still holds a
// matched piece; ClearingPass places it after the clear.
int BoardModel::DropBomb(int x, int y, int dx, const List& matches) {
  MatchValue colour = MatchValue::None;
  for (int e : matches)
    if (Present(e)) {
      colour = P(e).colour;
      break;
    }
  if (colour == MatchValue::None) return -1;
  BombType type = BombType::None;
  // Measured from the first present piece. With (2,3), (3,3), (4,3), (2,4) and (2,5) others share
  // both its row and its column, which makes an Adjacent bomb; five along row 3 share only the
  // row, which makes a Color bomb.
  if (matches.size() >= 5) {
    // A corner: the matched pieces share a column and a row with the first.
    const ModelPiece* ref = nullptr;
    bool vertical = false, horizontal = false;
    for (int e : matches) {
      if (!Present(e)) continue;
      const ModelPiece& p = P(e);
      if (!ref) {
        ref = &p;
        continue;
      }
      vertical |= p.x == ref->x && p.y != ref->y;
      horizontal |= p.x != ref->x && p.y == ref->y;
    }
    type = vertical && horizontal ? BombType::Adjacent : BombType::Color;
  } else if (matches.size() == 4) {
    // The direction of the swap decides, not that of the line: a sideways swap gives a row bomb,
    // an upright one a column bomb.
    type = dx != 0 ? BombType::Row : BombType::Column;
  } else {
    return -1;
  }
  const int kind = rules_->bombTemplates[static_cast<int>(type)][static_cast<int>(colour)];
  return kind >= 0 ? Make(kind, x, y) : -1;
}

// --- Clearing ----------------------------------------------------------------------

int BoardModel::Make(int kind, int x, int y) {
  // The new piece sleeps until WakeNew and is not on the grid yet. Appending may move the stored
  // pieces, so a reference taken from P() before this call must not be used after it.
  ModelPiece p;
  p.kind = kind;
  p.colour = rules_->kinds[static_cast<size_t>(kind)].colour;
  p.x = x;
  p.y = y;
  p.awake = false;
  pieces_.push_back(p);
  return static_cast<int>(pieces_.size()) - 1;
}

void BoardModel::WakeNew() {
  // The activation steps of the frame after they were made, in the order
  // they were made; a piece replaced before then never wakes.
  for (size_t i = wakeFrom_; i < pieces_.size(); ++i) {
    ModelPiece& p = pieces_[i];
    // Pieces that Fill tried and rejected are no longer alive, so they make no draw for a bonus.
    if (!p.alive || p.awake) continue;
    p.awake = true;
    const ModelKind& k = rules_->kinds[static_cast<size_t>(p.kind)];
    if (k.collectible) {
      // A collectible has its template's colour until it wakes, and the line tests in Fill see
      // that colour. From here on it belongs to no colour.
      p.colour = MatchValue::None;
      Recolour(static_cast<int>(i));
    }
    if (k.timeBonus) {
      // With a chance of 0.25, a draw of 0.3 gives no bonus and 0.1 gives the full value. In a
      // level counted in moves the draw is still made and its result then dropped, which keeps the
      // generator in step.
      p.bonus = random.Value() > k.chance ? 0 : k.bonusValue;
      if (rules_->levelGoal && rules_->counter == LevelCounter::Moves) p.bonus = 0;
    }
  }
  wakeFrom_ = pieces_.size();
}

void BoardModel::ScorePoints(int id, int multiplier, int bonus) {
  const ModelRules& r = *rules_;
  if (r.scoreManager) {
    // The product is formed in 64 bits and then cut to 32, and the sum below is made on unsigned
    // values, so a huge score wraps round and does not run into undefined signed overflow.
    const auto points = static_cast<int32_t>(static_cast<int64_t>(K(id).scoreValue) * multiplier + bonus);
    score = static_cast<int32_t>(static_cast<uint32_t>(score) + static_cast<uint32_t>(points));
    if (r.levelGoal) {
      // Counts the leading goals that are reached, equality included: with goals 600, 5480 and
      // 6740 a score of 5480 gives 2 stars.
      int s = 0;
      while (s < static_cast<int>(r.scoreGoals.size()) && r.scoreGoals[static_cast<size_t>(s)] <= score) ++s;
      stars = s;
      if (r.meter)
        for (int i = 0; i < stars && i < static_cast<int>(starLit.size()); ++i)
          if (!starLit[static_cast<size_t>(i)]) {
            starLit[static_cast<size_t>(i)] = true;
            // Only the draw matters; the pitch itself is not used. starLit makes sure that a star
            // costs this once, however often the score is counted again.
            if (r.sound && r.starSounds[static_cast<size_t>(i)]) random.Range(r.lowPitch, r.highPitch);
          }
    }
  }
  if (r.sound && K(id).clearSound) random.Range(r.lowPitch, r.highPitch);
  const ModelPiece& p = P(id);
  // The extra time goes only to levels with a timer and stops at maxTime: 58 seconds plus 5 with a
  // maximum of 60 leaves 60.
  if (p.bonus && r.levelGoal && r.counter == LevelCounter::Timer)
    timeLeft = std::clamp(timeLeft + p.bonus, 0.0, static_cast<double>(r.maxTime));
  // A piece is recognised by sprite and colour, not by its kind. The loop does not stop at the
  // first hit, so one piece can count for several goals.
  for (size_t g = 0; g < r.collection.size(); ++g) {
    const ModelRules::CollectionLook& look = r.collection[g];
    if (look.kind == CollectKind::Pieces && look.valid && K(id).shown && K(id).sprite == look.sprite &&
        look.colour == p.colour)
      toCollect[g] = toCollect[g] - 1 < 0 ? 0 : toCollect[g] - 1;
  }
}

void BoardModel::ClearPieces(const List& l, const List& bombed) {
  (void)bombed;  // The board tells blasted pieces apart only by their effect.
  // Absent entries count towards the length, and so towards the bonus.
  const int bonus = static_cast<int>(l.size()) >= kBonusListLength ? kClearBonus : 0;
  for (int e : l) {
    if (!Present(e)) continue;
    // Only the cell is emptied. The piece keeps its position and stays alive, as ClearingPass
    // still needs both for the tile hits.
    Put(P(e).x, P(e).y, -1);
    ScorePoints(e, multiplier_, bonus);
  }
}

// Clears the list together with all that its bombs and the bottom row add, and leaves the enlarged
// list in l. Returns the columns of the cleared pieces for Collapse.
std::vector<int> BoardModel::ClearingPass(List& l) {
  const ModelRules& r = *rules_;
  // The blast is worked out twice. If a row bomb hits a column bomb, the first step adds the row
  // and the second adds that column. A third bomb reached only by that column is cleared but does
  // not go off.
  l = Union(l, BombedPieces(l));
  const List bombed = BombedPieces(l);
  l = Union(l, bombed);
  const List collected = Union(BottomCollectibles(), Intersection(l, AllCollectibles()));
  // Lowering the count makes room for Fill to bring in new collectibles, up to maxCollectibles.
  collectibleCount -= static_cast<int>(collected.size());
  l = Union(l, collected);

  std::vector<int> columns;
  for (int e : l)
    if (Present(e) && std::find(columns.begin(), columns.end(), P(e).x) == columns.end()) columns.push_back(P(e).x);
  // Cleared pieces still count as present until the end of the frame: the
  // scoring and the tile hits of this pass read them.
  ClearPieces(l, bombed);
  for (int e : l) {
    if (!Present(e)) continue;
    const ModelPiece& p = P(e);
    if (!Inside(p.x, p.y)) continue;
    const size_t c = Cell(p.x, p.y);
    if (tiles_[c] != TileType::Breakable) continue;
    // A value of 2 takes two hits: the first leaves 1, the second 0. The tile then becomes Normal,
    // so a later hit cannot count it again for a goal.
    breakable_[c] = breakable_[c] > 0 ? breakable_[c] - 1 : 0;
    if (breakable_[c] != 0) continue;
    // Broken at this hit: a step for every goal of breakable tiles.
    tiles_[c] = TileType::Normal;
    for (size_t g = 0; g < r.collection.size(); ++g)
      if (r.collection[g].kind == CollectKind::BreakableTiles && toCollect[g] > 0) --toCollect[g];
  }
  // The bombs earned by the swap are placed after the clear, or they would be lost with the match,
  // and before the collapse, so that they fall with the rest. Setting the ids to -1 keeps later
  // passes from placing them again.
  for (int* bomb : {&clickedBomb_, &targetBomb_}) {
    if (*bomb < 0) continue;
    const ModelPiece& b = P(*bomb);
    if (Inside(b.x, b.y)) Put(b.x, b.y, *bomb);
    *bomb = -1;
  }
  // Marked last, because from here on the entries of l count as absent.
  for (int e : l)
    if (Present(e)) P(e).alive = false;
  return columns;
}

// Fills each gap from the nearest piece above it. With pieces at rows 0, 2 and 5, the one at 2
// falls to 1 and the one at 5 to 2. Obstacle cells are not filled, but the search goes on past
// them, so pieces drop through to the cells below.
BoardModel::List BoardModel::Collapse(const std::vector<int>& columns) {
  List moved;
  int rows = 0;
  for (int column : columns) {
    if (column < 0 || column >= width_) continue;
    List here;
    for (int y = 0; y < height_ - 1; ++y) {
      if (Present(GridAt(column, y)) || tiles_[Cell(column, y)] == TileType::Obstacle) continue;
      for (int above = y + 1; above < height_; ++above) {
        const int id = GridAt(column, above);
        if (!Present(id)) continue;
        Put(column, y, id);
        Put(column, above, -1);
        P(id).y = y;
        rows = std::max(rows, above - y);
        if (!Contains(here, id)) here.push_back(id);
        break;
      }
    }
    moved = Union(moved, here);
  }
  // All columns fall at once, so only the longest fall counts; in the example above that is 3
  // rows.
  elapsed += rules_->rowFallTime * rows + kFrame;
  return moved;
}

void BoardModel::PlayBonusSound() {
  if (!rules_->sound || rules_->bonusClips.empty()) return;
  // Two draws, first the clip and then its pitch, and the second only if that place in the list
  // holds a clip.
  const int clip = random.Range(0, static_cast<int>(rules_->bonusClips.size()));
  if (rules_->bonusClips[static_cast<size_t>(clip)]) random.Range(rules_->lowPitch, rules_->highPitch);
}

// Clears and lets pieces fall, without any refill, until the fall makes no new line.
// ClearAndRefill enters with the multiplier at 1, so lines made by the first fall score double,
// the next ones triple. The list is taken by value because ClearingPass enlarges it.
void BoardModel::ClearAndCollapse(List l) {
  elapsed += rules_->clearDelay;
  for (;;) {
    const std::vector<int> columns = ClearingPass(l);
    elapsed += rules_->collapseDelay;
    const List moved = Collapse(columns);
    elapsed += rules_->landedDelay;
    const List matches = Union(LinesAt(moved), BottomCollectibles());
    if (matches.empty()) break;
    ++multiplier_;
    PlayBonusSound();
    ClearAndCollapse(matches);
    // The loop turns once more on the same, now cleared, list: on the board
    // that pass still collects what has reached the bottom row.
  }
  elapsed += kFrame;
}

void BoardModel::Fill() {
  const ModelRules& r = *rules_;
  auto fillFrom = [&](const std::vector<int>& templates, int x, int y) {
    const int n = static_cast<int>(templates.size());
    // The draw is made even when the list is empty. An index that is not below n, or a template
    // entry of -1, leaves the cell as it is.
    const int index = random.Range(0, n);
    const int kind = index < n ? templates[static_cast<size_t>(index)] : -1;
    if (kind >= 0) Put(x, y, Make(kind, x, y));
  };
  for (int x = 0; x < width_; ++x)
    for (int y = 0; y < height_; ++y) {
      if (Present(GridAt(x, y)) || tiles_[Cell(x, y)] == TileType::Obstacle) continue;
      if (y == height_ - 1) {
        // Drawn whatever the other conditions say, as on the board.
        const float draw = random.Value();
        if (draw <= r.chanceForCollectible && !r.collectibleTemplates.empty() && collectibleCount < r.maxCollectibles) {
          fillFrom(r.collectibleTemplates, x, y);
          ++collectibleCount;
          // A collectible skips the line test below, so it stays where it was placed.
          continue;
        }
      }
      fillFrom(r.pieceTemplates, x, y);
      // Tries again while the new piece completes a line, but at most 100 times. After that the
      // piece stays, and the line is found by the next look at the whole board.
      for (int replaced = 0; replaced < kMaxFillReplacements && HasMatchOnFill(x, y); ++replaced) {
        P(GridAt(x, y)).alive = false;
        Put(x, y, -1);
        fillFrom(r.pieceTemplates, x, y);
      }
    }
}

// Puts the shuffled pieces back into the free cells without drawing anything. It sets only the
// grid; ShuffleOnce brings the pieces' own coordinates up to date afterwards.
void BoardModel::FillFromList(const List& l) {
  std::deque<int> queue(l.begin(), l.end());
  for (int x = 0; x < width_; ++x)
    for (int y = 0; y < height_; ++y) {
      if (Present(GridAt(x, y)) || tiles_[Cell(x, y)] == TileType::Obstacle) continue;
      if (queue.empty()) return;
      Put(x, y, queue.front());
      queue.pop_front();
      for (int exchanged = 0; exchanged < kMaxFillReplacements && HasMatchOnFill(x, y); ++exchanged) {
        // The rejected piece goes to the back before the front one is taken, so the queue cannot
        // be empty here and no piece is lost. If it is the last one, it simply comes back.
        queue.push_back(GridAt(x, y));
        Put(x, y, queue.front());
        queue.pop_front();
      }
    }
}

// Board::ClearFallAndRefillRoutine: each pass clears, collapses and refills
// at once, then looks at the whole board once everything has landed.
void BoardModel::ClearFallAndRefill(List l) {
  List matches = std::move(l);
  elapsed += rules_->clearDelay;
  while (!matches.empty()) {
    ++multiplier_;
    const std::vector<int> columns = ClearingPass(matches);
    elapsed += rules_->collapseDelay;
    Collapse(columns);
    Fill();
    // Waking comes before the search for lines: a new collectible gives up its colour only then,
    // and could otherwise be matched as an ordinary piece.
    WakeNew();
    elapsed += rules_->landedDelay + 2 * kFrame;
    matches = Union(AllLines(), BottomCollectibles());
    // The sound, with its draws, belongs to a further pass, so nothing is drawn once the board is
    // quiet.
    if (!matches.empty()) PlayBonusSound();
  }
}

// Resolves a clear completely, in one of two styles: refilling within each pass, or refilling only
// when nothing falls any more. testsDeadlock is false when a shuffle calls this, which keeps
// ShuffleDeadlocked from starting itself again.
void BoardModel::ClearAndRefill(List l, bool testsDeadlock) {
  List matches = std::move(l);
  multiplier_ = 0;
  if (rules_->refillWithCollapse) {
    ClearFallAndRefill(std::move(matches));
  } else {
    // The body runs once even for an empty list, so a shuffle that made no line still collects
    // from the bottom row and fills the gaps. The other style does nothing but wait in that case.
    do {
      ++multiplier_;
      ClearAndCollapse(matches);
      Fill();
      WakeNew();
      matches = AllLines();
      elapsed += rules_->refillDelay + 2 * kFrame;
    } while (!matches.empty());
  }
  if (testsDeadlock && rules_->deadlockTest && Deadlocked()) ShuffleDeadlocked();
}

bool BoardModel::ShuffleOnce() {
  if (!rules_->shuffler) return false;
  List normal;
  for (int x = 0; x < width_; ++x)
    for (int y = 0; y < height_; ++y) {
      const int id = GridAt(x, y);
      // Bombs and collectibles keep their cells; only ordinary pieces are taken up and dealt out
      // again.
      if (!Present(id) || K(id).isBomb || K(id).collectible) continue;
      normal.push_back(id);
      Put(x, y, -1);
    }
  const int n = static_cast<int>(normal.size());
  // Each place swaps with a random one from itself onwards. The draw is made even if it picks the
  // same place, so n pieces cost n - 1 draws.
  for (int i = 0; i < n - 1; ++i) {
    const int r = random.Range(i, n);
    if (r != i) std::swap(normal[static_cast<size_t>(i)], normal[static_cast<size_t>(r)]);
  }
  FillFromList(normal);
  for (int x = 0; x < width_; ++x)
    for (int y = 0; y < height_; ++y)
      if (Present(GridAt(x, y))) {
        P(GridAt(x, y)).x = x;
        P(GridAt(x, y)).y = y;
      }
  elapsed += rules_->swapTime;
  return true;
}

// Shuffles until there is a move again. Fill follows each round because the shuffle leaves gaps
// open when its pieces run out. After the third round that is still deadlocked outOfMoves ends the
// game, which also stops the loop when there is no shuffler.
void BoardModel::ShuffleDeadlocked() {
  for (int shuffles = 1;; ++shuffles) {
    elapsed += 2 * kShuffleDelay;
    if (ShuffleOnce()) ClearAndRefill(AllLines(), false);
    Fill();
    WakeNew();
    if (!rules_->deadlockTest || !Deadlocked()) return;
    if (shuffles == kMaxFruitlessShuffles) {
      outOfMoves = true;
      return;
    }
  }
}

void BoardModel::Shuffle() {
  if (ShuffleOnce()) ClearAndRefill(AllLines(), true);
}

// Returns false with the board unchanged if a cell is outside or empty, or if the swap makes
// nothing; such a try costs neither a move nor time.
bool BoardModel::Swap(int x1, int y1, int x2, int y2) {
  if (!Inside(x1, y1) || !Inside(x2, y2)) return false;
  const int a = GridAt(x1, y1), b = GridAt(x2, y2);
  if (!Present(a) || !Present(b)) return false;
  // Running this a second time restores the board, which is how a fruitless swap is taken back.
  auto exchange = [&] {
    const int first = GridAt(x1, y1);
    Put(x1, y1, GridAt(x2, y2));
    Put(x2, y2, first);
    std::swap(P(a).x, P(b).x);
    std::swap(P(a).y, P(b).y);
  };
  exchange();
  // The clicked cell's line is the one the target piece made there.
  const List clickedLines = LinesAt(x1, y1), targetLines = LinesAt(x2, y2);
  auto isColorBomb = [&](int id) { return K(id).isBomb && K(id).bomb == BombType::Color; };
  auto ofColour = [&](MatchValue c) {
    List l;
    for (int x = 0; x < width_; ++x)
      for (int y = 0; y < height_; ++y)
        if (Present(GridAt(x, y)) && P(GridAt(x, y)).colour == c) l.push_back(GridAt(x, y));
    return l;
  };
  List colorMatches;
  const bool aColor = isColorBomb(a), bColor = isColorBomb(b);
  if (aColor && !bColor) {
    // The colour bomb takes its partner's colour, so ofColour finds the bomb too and it is cleared
    // with the rest. Recolour keeps the colour mirror in step.
    P(a).colour = P(b).colour;
    Recolour(a);
    colorMatches = ofColour(P(a).colour);
  } else if (!aColor && bColor) {
    P(b).colour = P(a).colour;
    Recolour(b);
    colorMatches = ofColour(P(b).colour);
  } else if (aColor && bColor) {
    for (int x = 0; x < width_; ++x)
      for (int y = 0; y < height_; ++y) colorMatches = Union(colorMatches, {GridAt(x, y)});
  }
  // No colour needs to be restored here: a colour bomb that was recoloured is itself in
  // colorMatches, so this branch is then not taken.
  if (clickedLines.empty() && targetLines.empty() && colorMatches.empty()) {
    exchange();
    return false;
  }
  elapsed += rules_->swapTime + rules_->swapSettleTime + 3 * kFrame;
  clickedBomb_ = DropBomb(x1, y1, x2 - x1, clickedLines);
  targetBomb_ = DropBomb(x2, y2, x2 - x1, targetLines);
  // Each bomb takes the colour of the piece whose line earned it.
  if (clickedBomb_ >= 0 && !isColorBomb(clickedBomb_)) P(clickedBomb_).colour = P(b).colour;
  // After the exchange a stands on the target cell and b on the clicked one, so each bomb takes
  // its colour from the piece now in its cell. Colour bombs keep the colour of their template.
  if (targetBomb_ >= 0 && !isColorBomb(targetBomb_)) P(targetBomb_).colour = P(a).colour;
  WakeNew();
  ClearAndRefill(Union(Union(clickedLines, targetLines), colorMatches), true);
  // Counted after the whole resolution, so movesLeft still has its old value during the cascades
  // and any shuffles.
  if (rules_->levelGoal && rules_->counter == LevelCounter::Moves) --movesLeft;
  return true;
}

// --- The end of the game ------------------------------------------------------------

bool BoardModel::IsGameOver() const {
  const ModelRules& r = *rules_;
  if (outOfMoves) return true;
  const std::vector<int>& goals = r.scoreGoals;
  // The score must go beyond the last goal: with a top goal of 6740, 6740 does not end a scored or
  // timed level, but 6741 does. A collected level, below, already accepts equality once its goals
  // are complete.
  const bool passedTop = !goals.empty() && score > goals.back();
  switch (r.goal) {
    case ModelRules::Goal::Scored: return passedTop || movesLeft == 0;
    case ModelRules::Goal::Timed: return passedTop || timeLeft <= 0;
    case ModelRules::Goal::Collected: {
      bool complete = true;
      for (int n : toCollect) complete &= n == 0;
      if (complete && r.scoreManager && (goals.empty() || score >= goals.back())) return true;
      return r.counter == LevelCounter::Timer ? timeLeft <= 0 : movesLeft <= 0;
    }
  }
  return false;
}

// Asks for the first score goal only, where IsGameOver looks at the last, so a level can be won
// with one star. A collected level also needs all its counts at exactly 0.
bool BoardModel::IsWinner() const {
  const ModelRules& r = *rules_;
  if (outOfMoves || !r.scoreManager) return false;
  const bool first = r.scoreGoals.empty() || score >= r.scoreGoals.front();
  if (r.goal != ModelRules::Goal::Collected) return first;
  for (int n : toCollect)
    if (n != 0) return false;
  return first;
}

// --- The greedy bot's look -----------------------------------------------------------

int BoardModel::FirstClearValue(int x1, int y1, int x2, int y2, const List& lines, const List& collectibles) const {
  const int a = GridAt(x1, y1), b = GridAt(x2, y2);
  auto isColorBomb = [&](int id) { return Present(id) && K(id).isBomb && K(id).bomb == BombType::Color; };
  List list = lines;
  const bool aColor = isColorBomb(a), bColor = isColorBomb(b);
  if (aColor && bColor) {
    List all;
    for (int x = 0; x < width_; ++x)
      for (int y = 0; y < height_; ++y) all.push_back(GridAt(x, y));
    list = Union(list, all);
  } else if (aColor || bColor) {
    const MatchValue c = P(aColor ? b : a).colour;
    List same;
    for (int x = 0; x < width_; ++x)
      for (int y = 0; y < height_; ++y)
        if (Present(GridAt(x, y)) && P(GridAt(x, y)).colour == c) same.push_back(GridAt(x, y));
    list = Union(list, same);
    // Unlike in Swap the bomb is not recoloured, so it has to be added by hand. If that makes it
    // appear twice, the Union below drops the repeat.
    list.push_back(aColor ? a : b);
  }
  list = Union(list, BombedPieces(list));
  list = Union(list, BombedPieces(list));
  // As in ClearPieces, absent entries count towards the length. Four pieces worth 10 give 4 * (10
  // + 20) = 120, three give 30.
  const int bonus = list.size() >= 4 ? kClearBonus : 0;
  int value = 0;
  for (int e : list)
    if (Present(e)) value += K(e).scoreValue + bonus;
  if (rules_->goal != ModelRules::Goal::Collected) return value;

  const ModelRules& r = *rules_;
  auto counts = [&](size_t g, int id) {
    const ModelRules::CollectionLook& look = r.collection[g];
    return look.valid && K(id).shown && K(id).sprite == look.sprite && look.colour == P(id).colour;
  };
  for (size_t g = 0; g < r.collection.size(); ++g) {
    if (toCollect[g] <= 0) continue;
    if (r.collection[g].kind == CollectKind::BreakableTiles) {
      // Each piece of the clear that stands on a breakable tile hits it.
      int steps = 0;
      for (int e : list)
        if (Present(e) && tiles_[Cell(P(e).x, P(e).y)] == TileType::Breakable) ++steps;
      value += kGoalPiece * steps;
      continue;
    }
    if (!r.collection[g].valid || r.collection[g].kind != CollectKind::Pieces) continue;
    int collected = 0;
    for (int e : list)
      if (Present(e) && counts(g, e)) ++collected;
    // Pieces beyond what the goal still needs add nothing: five that match with two to go are
    // worth 2 * 60 = 120.
    value += kGoalPiece * std::min(collected, toCollect[g]);
    for (int c : collectibles) {
      if (!counts(g, c) || Contains(list, c)) continue;
      int below = 0;
      for (int e : list)
        if (Present(e) && P(e).x == P(c).x && P(e).y < P(c).y) ++below;
      // A collectible that stays on the board gains by the cleared pieces under it. At row 2, one
      // of them is worth 60, while two bring it to the bottom and are worth 600.
      value += below >= P(c).y ? kCollectibleOut : kCollectibleRow * below;
    }
  }
  for (int e : list)
    if (Present(e) && K(e).collectible)
      for (size_t g = 0; g < r.collection.size(); ++g)
        if (r.collection[g].valid && toCollect[g] > 0 && counts(g, e)) {
          // A collectible inside the clear is worth 600 in all; the 60 of an ordinary goal piece
          // is taken off because the loop above gives it. The break counts the piece for one goal
          // only.
          value += kCollectibleOut - kGoalPiece;
          break;
        }
  return value;
}

std::vector<BoardModel::Choice> BoardModel::Swaps(bool weigh) {
  // Most swaps make nothing; they are told apart on a flat copy of the
  // colours, as FindSwaps does, and only the others are weighed.
  std::vector<Choice> out;
  ColourGrid& colours = colours_;  // Each trial is put back before the next look.
  // A swap moves no piece off the board, so every weighing meets the same
  // collectibles (in other cells when one of them is swapped).
  const List collectibles = weigh && rules_->goal == ModelRules::Goal::Collected ? AllCollectibles() : List{};
  auto isColorBomb = [&](int id) { return Present(id) && K(id).isBomb && K(id).bomb == BombType::Color; };
  const int limit = Limit();
  for (int x = 0; x < width_; ++x)
    for (int y = 0; y < height_; ++y)
      for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
        // Only the right and the upper neighbour are tried, so each pair comes up once: a full 8
        // by 9 board has 63 + 64 = 127.
        const int x2 = x + dx, y2 = y + dy;
        if (!Inside(x2, y2)) continue;
        const int a = GridAt(x, y), b = GridAt(x2, y2);
        if (!Present(a) || !Present(b)) continue;
        std::swap(colours.at(x, y), colours.at(x2, y2));
        const bool makes = colours.HasLine(x, y, 3, limit) || colours.HasLine(x2, y2, 3, limit) || isColorBomb(a) ||
                           isColorBomb(b);
        // Put back before anything else happens, since this trial changed the colours alone and
        // the grid must agree with them again.
        std::swap(colours.at(x, y), colours.at(x2, y2));
        if (!makes) continue;
        int value = 0;
        if (weigh) {
          // The weighing reads the grid and the pieces' own coordinates, so here the swap is made
          // in full. All of it is undone below, which the next pair and the caller rely on.
          Put(x, y, b);
          Put(x2, y2, a);
          std::swap(P(a).x, P(b).x);
          std::swap(P(a).y, P(b).y);
          value = FirstClearValue(x, y, x2, y2, Union(LinesAt(x, y), LinesAt(x2, y2)), collectibles);
          Put(x, y, a);
          Put(x2, y2, b);
          std::swap(P(a).x, P(b).x);
          std::swap(P(a).y, P(b).y);
        }
        out.push_back({x, y, x2, y2, value});
      }
  return out;
}

}  // namespace m3::sim
