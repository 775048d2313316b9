#include "platform/sdl/SdlAudio.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Widgets.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// A hidden page keeps its sound stopped; the page starts it when shown.
EM_JS(void, SetBrowserSoundRunning, (int running), {
  var audio = Module["SDL2"] && Module["SDL2"].audioContext;
  if (!audio) return;
  if (running && audio.state === "suspended" && !document.hidden) audio.resume();
  if (!running && audio.state === "running") audio.suspend();
});
#endif

namespace m3 {

SdlAudio::SdlAudio(std::shared_ptr<const FileSource> files, Logger& log) : files_(std::move(files)), log_(log) {
  // A compressed sound (the browser's package holds IMA ADPCM) fills its
  // last block with padding; the file's "fact" chunk tells how much of it
  // is sound. Without it a looping track would gain a gap at its seam.
  SDL_SetHint(SDL_HINT_WAVE_FACT_CHUNK, "truncate");
}

SdlAudio::~SdlAudio() {
  if (opener_.joinable()) opener_.join();
  if (device_) SDL_CloseAudioDevice(device_);
}

namespace {
#ifdef __EMSCRIPTEN__
constexpr bool kOpensInPlace = true;
#else
constexpr bool kOpensInPlace = false;
#endif
}  // namespace

bool SdlAudio::Open() {
  std::string error;
  if (OpenDevice(error)) return true;
  log_.Warning(error);
  return false;
}

void SdlAudio::OpenInBackground() {
#ifdef __EMSCRIPTEN__
  // The browser build has no threads, and there opening does not wait for a device.
  OpenDevice(openError_);
  isOpenDone_ = true;
  return;
#endif
  opener_ = std::thread([this] {
    std::string error;
    // The log belongs to the game's thread; the error waits for it.
    if (!OpenDevice(error)) openError_ = error;
    isOpenDone_ = true;
  });
}

bool SdlAudio::OpenFinished(bool& opened) {
  if (!isOpenDone_ || (!opener_.joinable() && !kOpensInPlace)) return false;
  if (opener_.joinable()) opener_.join();
  isOpenDone_ = !kOpensInPlace;  // Opened in place, it is told once.
  opened = device_ != 0;
  if (!opened) log_.Warning(openError_);
  return true;
}

bool SdlAudio::OpenDevice(std::string& error) {
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("no sound: ") + SDL_GetError();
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
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (!device) {
    error = std::string("no sound: ") + SDL_GetError();
    return false;
  }
  rate_ = have.freq;
  mixer_ = Mixer(rate_);
  device_ = device;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudio::Callback(void* self, Uint8* stream, int bytes) {
  auto* audio = static_cast<SdlAudio*>(self);
  const int frames = bytes / static_cast<int>(sizeof(float));
  {
    std::lock_guard<std::mutex> lock(audio->mutex_);
    audio->mixer_.Mix(reinterpret_cast<float*>(stream), frames);
  }
  audio->KeepPace(frames);
}

// A device that takes sound as fast as it is given (ALSA's null device, a
// sink nobody listens to) would have its thread mix without pause, a whole
// core for silence. Sound more than a moment ahead of the clock waits here.
// A real device, which blocks once its buffer is full, never gets that far
// ahead.
void SdlAudio::KeepPace(int frames) {
#ifdef __EMSCRIPTEN__
  // The browser asks for sound at the pace it plays it, on the page's only thread.
  (void)frames;
  return;
#endif
  using Clock = std::chrono::steady_clock;
  const auto buffer = std::chrono::duration<double>(static_cast<double>(frames) / std::max(1, rate_));
  const auto slack = std::max(std::chrono::duration<double>(0.1), buffer * 4);
  const Clock::time_point now = Clock::now();
  playedUntil_ = std::max(playedUntil_, now) + std::chrono::duration_cast<Clock::duration>(buffer);
  const auto ahead = playedUntil_ - now;
  if (ahead > slack) std::this_thread::sleep_for(ahead - std::chrono::duration_cast<Clock::duration>(slack));
}

Result<std::vector<float>> SdlAudio::Convert(const SDL_AudioSpec& clip, const Uint8* bytes, Uint32 length, bool loop) {
  const auto frameBytes = static_cast<size_t>(std::max(1, SDL_AUDIO_BITSIZE(clip.format) / 8 * clip.channels));
  const size_t frames = length / frameBytes;
  const size_t size = frames * frameBytes;
  // SDL's resampler keeps back the last moment of what it is given (some
  // 512 frames at these rates), and knows nothing of loops: a one-shot gets
  // silence after it to push its tail through; a ring gets a stretch of
  // itself on either side, so that its seam is resampled like any other
  // moment, and the middle is kept.
  const size_t pad = clip.freq != rate_ ? std::min<size_t>(4096, loop ? frames : 4096) : 0;
  const size_t padBytes = pad * frameBytes;
  std::vector<Uint8> input;
  input.reserve(size + 2 * padBytes);
  if (loop) input.insert(input.end(), bytes + size - padBytes, bytes + size);
  input.insert(input.end(), bytes, bytes + size);
  if (loop)
    input.insert(input.end(), bytes, bytes + padBytes);
  else
    input.insert(input.end(), padBytes, clip.silence);
  std::vector<float> samples;
  SDL_AudioStream* stream = SDL_NewAudioStream(clip.format, clip.channels, clip.freq, AUDIO_F32SYS, 1, rate_);
  const bool converted = stream && SDL_AudioStreamPut(stream, input.data(), static_cast<int>(input.size())) == 0 &&
                         SDL_AudioStreamFlush(stream) == 0;
  if (converted) {
    samples.resize(static_cast<size_t>(SDL_AudioStreamAvailable(stream)) / sizeof(float));
    const int got = SDL_AudioStreamGet(stream, samples.data(), static_cast<int>(samples.size() * sizeof(float)));
    samples.resize(got > 0 ? static_cast<size_t>(got) / sizeof(float) : 0);
  }
  const std::string error = converted ? "" : SDL_GetError();
  if (stream) SDL_FreeAudioStream(stream);
  if (!converted) return Error{error};
  const double ratio = static_cast<double>(rate_) / clip.freq;
  const auto from = static_cast<size_t>(std::llround(static_cast<double>(loop ? pad : 0) * ratio));
  const auto count = std::min(samples.size() - std::min(samples.size(), from),
                              static_cast<size_t>(std::llround(static_cast<double>(frames) * ratio)));
  return std::vector<float>(samples.begin() + static_cast<std::ptrdiff_t>(from),
                            samples.begin() + static_cast<std::ptrdiff_t>(from + count));
}

std::optional<SdlAudio::Wave> SdlAudio::ReadWave(const std::string& path) {
  const Result<std::string> normal = files_->Resolve(path);
  const Result<std::string> bytes = normal ? files_->Read(*normal, FileKind::Sound) : Error{normal.error()};
  if (!bytes) {
    log_.Warning("cannot load sound: " + bytes.error());
    return std::nullopt;
  }
  Wave wave{*normal, {}, {}};
  Uint8* data = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1, &wave.format, &data, &length)) {
    log_.Warning("cannot load sound " + *normal + ": " + SDL_GetError());
    return std::nullopt;
  }
  wave.bytes.assign(data, data + length);
  SDL_FreeWAV(data);
  return wave;
}

void SdlAudio::Preload(const std::string& path) {
  if (clips_.count(path) || waves_.count(path)) return;
  waves_.emplace(path, ReadWave(path));
}

Samples SdlAudio::Load(const std::string& path, bool loop) {
  // A looping track is resampled as a ring, apart from the same file played once.
  const std::string key = loop ? path + "#loop" : path;
  auto it = clips_.find(key);
  if (it != clips_.end()) return it->second;
  std::optional<Wave> wave;
  if (auto ahead = waves_.find(path); ahead != waves_.end()) {
    wave = std::move(ahead->second);
    waves_.erase(ahead);
  } else {
    wave = ReadWave(path);
  }
  Samples result;
  if (wave) {
    Result<std::vector<float>> samples =
        Convert(wave->format, wave->bytes.data(), static_cast<Uint32>(wave->bytes.size()), loop);
    if (samples)
      result = std::make_shared<const std::vector<float>>(*std::move(samples));
    else
      log_.Warning("cannot convert sound " + wave->normal + ": " + samples.error());
  }
  clips_.emplace(key, result);
  return result;
}

void SdlAudio::Play(const AudioSource& source) {
  if (opener_.joinable() || !device_ || !source.clip) return;
  Samples samples = Load(source.clip->path);
  if (!samples) return;
  std::lock_guard<std::mutex> lock(mutex_);
  mixer_.Play(std::move(samples), source);
}

void SdlAudio::PlayMusic(const AudioClip* clip, float volume, bool loop, float crossFade) {
  if (!device_) return;
  Samples samples = clip ? Load(clip->path, loop) : Samples();
  std::lock_guard<std::mutex> lock(mutex_);
  mixer_.PlayMusic(std::move(samples), volume, loop, crossFade);
}

void SdlAudio::SetMusicVolume(float volume) {
  if (!device_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  mixer_.SetMusicVolume(volume);
}

void SdlAudio::Apply(const Settings& settings) {
  if (!device_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  mixer_.SetEnabled(settings.sound, settings.music);
}

void SdlAudio::Update() {
  if (opener_.joinable() || !device_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  mixer_.Update();
#ifdef __EMSCRIPTEN__
  // The browser mixes on the page's only thread, silence or not: a moment
  // after the last sound ends the page's sound stops, and the next sound
  // (played in this frame) starts it again.
  const auto now = std::chrono::steady_clock::now();
  if (mixer_.voiceCount() > 0 || mixer_.musicVoiceCount() > 0) {
    silentSince_ = now;
    if (isBrowserSoundStopped_) SetBrowserSoundRunning(1);
    isBrowserSoundStopped_ = false;
  } else if (now - silentSince_ > std::chrono::seconds(2)) {
    // Every time: a touch lets SDL start the page's sound again by itself.
    SetBrowserSoundRunning(0);
    isBrowserSoundStopped_ = true;
  }
#endif
}

}  // namespace m3
