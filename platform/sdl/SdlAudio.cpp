#include "platform/sdl/SdlAudio.h"

#include "platform/core/Widgets.h"

namespace m3 {

SdlAudio::SdlAudio(std::shared_ptr<const FileSource> files, Logger& log) : files_(std::move(files)), log_(log) {}

SdlAudio::~SdlAudio() {
  if (device_) SDL_CloseAudioDevice(device_);
}

bool SdlAudio::Open() {
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log_.Warning(std::string("no sound: ") + SDL_GetError());
    return false;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = 44100;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = &SdlAudio::Callback;
  want.userdata = this;
  // SDL converts our mono floats to whatever the device takes, except the
  // rate, which we resample to once per clip.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (!device_) {
    log_.Warning(std::string("no sound: ") + SDL_GetError());
    return false;
  }
  rate_ = have.freq;
  mixer_ = Mixer(rate_);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudio::Callback(void* self, Uint8* stream, int bytes) {
  // SDL holds the device lock while it calls us.
  static_cast<SdlAudio*>(self)->mixer_.Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)));
}

Samples SdlAudio::Load(const std::string& path) {
  auto it = clips_.find(path);
  if (it != clips_.end()) return it->second;
  Samples result;
  std::string normal, bytes, error;
  SDL_AudioSpec wav{};
  Uint8* data = nullptr;
  Uint32 length = 0;
  if (!files_->Resolve(path, normal, error) || !files_->Read(normal, bytes, error)) {
    log_.Warning("cannot load sound: " + error);
  } else if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, &wav, &data, &length)) {
    log_.Warning("cannot load sound " + normal + ": " + SDL_GetError());
  } else {
    SDL_AudioStream* stream = SDL_NewAudioStream(wav.format, wav.channels, wav.freq, AUDIO_F32SYS, 1, rate_);
    if (stream && SDL_AudioStreamPut(stream, data, static_cast<int>(length)) == 0 && SDL_AudioStreamFlush(stream) == 0) {
      auto samples = std::make_shared<std::vector<float>>(
          static_cast<size_t>(SDL_AudioStreamAvailable(stream)) / sizeof(float));
      const int got = SDL_AudioStreamGet(stream, samples->data(), static_cast<int>(samples->size() * sizeof(float)));
      samples->resize(got > 0 ? static_cast<size_t>(got) / sizeof(float) : 0);
      result = std::move(samples);
    } else {
      log_.Warning("cannot convert sound " + normal + ": " + SDL_GetError());
    }
    if (stream) SDL_FreeAudioStream(stream);
    SDL_FreeWAV(data);
  }
  clips_.emplace(path, result);
  return result;
}

void SdlAudio::Play(const AudioSource& source) {
  if (!device_ || !source.clip) return;
  Samples samples = Load(source.clip->path);
  if (!samples) return;
  SDL_LockAudioDevice(device_);
  mixer_.Play(std::move(samples), source);
  SDL_UnlockAudioDevice(device_);
}

void SdlAudio::PlayMusic(const AudioClip* clip, float volume, bool loop, float crossFade) {
  if (!device_) return;
  Samples samples = clip ? Load(clip->path) : Samples();
  SDL_LockAudioDevice(device_);
  mixer_.PlayMusic(std::move(samples), volume, loop, crossFade);
  SDL_UnlockAudioDevice(device_);
}

void SdlAudio::SetMusicVolume(float volume) {
  if (!device_) return;
  SDL_LockAudioDevice(device_);
  mixer_.SetMusicVolume(volume);
  SDL_UnlockAudioDevice(device_);
}

void SdlAudio::Apply(const Settings& settings) {
  if (!device_) return;
  SDL_LockAudioDevice(device_);
  mixer_.SetEnabled(settings.sound, settings.music);
  SDL_UnlockAudioDevice(device_);
}

void SdlAudio::Update() {
  if (!device_) return;
  SDL_LockAudioDevice(device_);
  mixer_.Update();
  SDL_UnlockAudioDevice(device_);
}

}  // namespace m3
