/*
 * Holds the settings and the current music apart from the devices that carry them out, so both can
 * change while no output is connected. Connecting an output hands it the settings first, then the
 * music, then the sounds still playing.
 */
#include "platform/core/Services.h"

#include "platform/core/Events.h"

namespace m3 {

void Services::SetAudioOutput(AudioOutput* out) {
  audio_ = out;
  if (!audio_) return;
  audio_->Apply(settings_);
  if (music_) audio_->PlayMusic(music_.get(), musicVolume_, isMusicLooped_, musicCrossFade_);
  // They start from their beginning: a sound device opens within the first
  // second, when what plays is the level's opening music.
  if (settings_.sound) replaySounding_(*audio_);
}

void Services::SetSettings(const Settings& settings) {
  if (settings == settings_) return;
  settings_ = settings;
  if (audio_) audio_->Apply(settings_);
  if (settingsStore_) settingsStore_->Save(settings_);
  events_.Publish(SettingsChanged{settings_});
}

void Services::SetSettingsStore(SettingsStore* store) {
  settingsStore_ = store;
  // Load fills a copy, so whatever a failed one wrote is dropped. Unlike SetSettings, this
  // publishes no event.
  Settings kept = settings_;
  if (store && store->Load(kept)) {
    settings_ = kept;
    if (audio_) audio_->Apply(settings_);
  }
}

void Services::Vibrate(int milliseconds) {
  if (!settings_.haptics || milliseconds <= 0) return;
  // The event goes out even with no device to vibrate.
  if (haptics_) haptics_->Vibrate(milliseconds);
  events_.Publish(Vibrated{milliseconds});
}

void Services::PlayMusic(const AudioClipRef& clip, float volume, bool loop, float crossFade) {
  // Same path: only the volume changes; loop and cross-fade keep their earlier values.
  const bool same = clip && music_ && clip->path == music_->path;
  musicVolume_ = volume;
  if (same) {
    if (audio_) audio_->SetMusicVolume(volume);
    return;
  }
  music_ = clip;
  isMusicLooped_ = loop;
  musicCrossFade_ = crossFade;
  if (audio_) audio_->PlayMusic(clip.get(), volume, loop, crossFade);
  events_.Publish(MusicStarted{clip.get(), volume, loop});
}

}  // namespace m3
