/*
 * Describes three effect components to the type registry, pairing each registered name with a C++
 * member, a help text and, for some numbers, a declared range. There is one Add call per type, and
 * each passes a function that lists the fields through the builder it is given. The values take
 * effect elsewhere: ParticleManager, for instance, reads its templates when it spawns an effect
 * and its shake settings when a clearing pass ends.
 */
#include "fx/ParticleManager.h"
#include "fx/ParticlePlayer.h"
#include "fx/SoundManager.h"
#include "shared/TypeRegistration.h"
#include "platform/core/ReflectCodecs.h"

namespace m3 {

void RegisterFxTypes(TypeRegistry& types) {
  types.Add<SoundManager>("SoundManager", "Plays music and sound effects as one-shots.", [](TypeBuilder<SoundManager>& t) {
    // The name string stands apart from the member pointer beside it, so renaming the member in
    // C++ leaves the registered name as it was.
    t.Field("musicClips", &SoundManager::musicClips, "Music; one is picked at random when the level starts.");
    t.Field("winClips", &SoundManager::winClips, "Played when the level is won.");
    t.Field("loseClips", &SoundManager::loseClips, "Played when the level is lost (at half the effects volume).");
    t.Field("bonusClips", &SoundManager::bonusClips, "Played on each further clearing pass of a cascade.");
    t.Field("musicVolume", &SoundManager::musicVolume, "Volume of the music.", {.min = 0, .max = 1});
    t.Field("fxVolume", &SoundManager::fxVolume, "Volume of the sound effects.", {.min = 0, .max = 1});
    t.Field("lowPitch", &SoundManager::lowPitch, "Lowest random pitch.");
    t.Field("highPitch", &SoundManager::highPitch, "Highest random pitch.");
    t.Field("loopMusic", &SoundManager::loopMusic,
            "Loop the music (a track made to loop: its end runs on into its beginning); it plays on across reloads "
            "and cross-fades to another track. Off: the music plays once.");
    t.Field("musicCrossFade", &SoundManager::musicCrossFade, "Seconds of the cross-fade from one track to the next.",
            {.min = 0});
    // Here 0 is a setting of its own, meaning no cap, so the declared range has to include it.
    t.Field("maxCopiesOfClip", &SoundManager::maxCopiesOfClip,
            "How many copies of one effect may sound at once (a cascade clearing many pieces of one colour); the "
            "oldest fade out to make room. 0: any number.",
            {.min = 0});
  });
  types.Add<ParticlePlayer>("ParticlePlayer", "Restarts an effect's emitters and removes the effect after its lifetime.",
                            [](TypeBuilder<ParticlePlayer>& t) {
                              // ParticleManager calls Play on a new clone before activation
                              // refills this list, so that first restart reaches just the emitters
                              // named in the template.
                              t.Field("allParticles", &ParticlePlayer::allParticles,
                                      "Emitters that Play restarts; refilled with the active ones at activation.");
                              t.Field("lifetime", &ParticlePlayer::lifetime, "Seconds until the effect is removed.");
                              t.Field("destroyImmediately", &ParticlePlayer::destroyImmediately,
                                      "Remove the effect lifetime seconds after activation even without Play; turn "
                                      "off for effects that wait in the scene.");
                            });
  types.Add<ParticleManager>("ParticleManager", "Effect templates for the board; tag its object ParticleManager.",
                             [](TypeBuilder<ParticleManager>& t) {
                               // The count compared is the one before the hit: 1 or less uses this
                               // template, 2 or more uses doubleBreakFXPrefab.
                               t.Field("breakFXPrefab", &ParticleManager::breakFXPrefab,
                                       "Effect of a breakable tile hit with at most one hit left.");
                               // The piece's colour is copied along with its picture, so a sprite
                               // display left empty in the template also comes out tinted like the
                               // piece.
                               t.Field("clearFXPrefab", &ParticleManager::clearFXPrefab,
                                       "Effect of a piece cleared by a match; its sprite displays without a "
                                       "picture take the piece's.");
                               t.Field("doubleBreakFXPrefab", &ParticleManager::doubleBreakFXPrefab,
                                       "Effect of a breakable tile hit with two or more hits left.");
                               t.Field("bombFXPrefab", &ParticleManager::bombFXPrefab,
                                       "Effect of a piece cleared by a bomb.");
                               // Spawned without an EffectPlayed event and skipped on a headless
                               // engine, unlike the break, clear and bomb effects above.
                               t.Field("bombMadeFXPrefab", &ParticleManager::bombMadeFXPrefab,
                                       "Effect where a swap leaves a bomb; may be absent.");
                               // The clone is centred on the row and the x scale of its sprites is
                               // multiplied by the board's width, so the template is sized for one
                               // cell: on a board 8 wide, a scale of 1 becomes 8.
                               t.Field("rowBlastFXPrefab", &ParticleManager::rowBlastFXPrefab,
                                       "Effect along the row of a row bomb that goes off, its sprites stretched "
                                       "over the board's width; may be absent.");
                               t.Field("columnBlastFXPrefab", &ParticleManager::columnBlastFXPrefab,
                                       "The same along a column bomb's column.");
                               t.Field("adjacentBlastFXPrefab", &ParticleManager::adjacentBlastFXPrefab,
                                       "Effect where an adjacent bomb goes off; may be absent.");
                               t.Field("colorBlastFXPrefab", &ParticleManager::colorBlastFXPrefab,
                                       "Effect where a colour bomb goes off; may be absent.");
                               // Tested first when a pass ends: 0 stops the shake before the piece
                               // count or the kind of blast is looked at.
                               t.Field("blastShake", &ParticleManager::blastShake,
                                       "How far a big blast shakes the camera, world units; 0: no shake.",
                                       {.min = 0, .max = 2});
                               t.Field("blastShakeTime", &ParticleManager::blastShakeTime,
                                       "Seconds the shake takes to die away.", {.min = 0, .max = 5});
                               // Reaching the value is enough, so 12 shakes at 12 pieces. The
                               // lower bound of 1 matters because 0 would be met even by a pass
                               // that cleared nothing.
                               t.Field("shakeFromPieces", &ParticleManager::shakeFromPieces,
                                       "Pieces cleared in one pass that shake the camera without an adjacent or "
                                       "colour bomb.",
                                       {.min = 1});
                               // This effect and the finale and cage effects below still publish
                               // their event when the template is absent.
                               t.Field("comboFXPrefab", &ParticleManager::comboFXPrefab,
                                       "Effect where two swapped bombs go off together; may be absent.");
                               t.Field("finaleFXPrefab", &ParticleManager::finaleFXPrefab,
                                       "Effect where the finale turns a piece into a bomb; may be absent.");
                               t.Field("cageFXPrefab", &ParticleManager::cageFXPrefab,
                                       "Effect where a cage breaks; may be absent.");
                             });
}

}  // namespace m3
