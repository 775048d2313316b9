#include "platform/web/BrowserSaveStore.h"

#include <emscripten.h>

#include <cstdint>

namespace m3 {

namespace {

// Each call keeps what it found (a value or the browser's reason for a
// failure) in one JavaScript variable, and answers its length in UTF-8
// bytes; TakeKept copies it out. Two calls in a row on the one thread, so
// nothing comes between them.
EM_JS(int, StorageProbe, (), {
  try {
    if (typeof localStorage === "undefined" || localStorage === null) throw new Error("this browser has no local storage");
    localStorage.getItem("match3.progress");
    return 0;
  } catch (e) {
    Module.match3Kept = String((e && e.message) || e);
    return lengthBytesUTF8(Module.match3Kept);
  }
});

// -1 when there is no such entry, -2 when it cannot be read.
EM_JS(int, StorageGet, (const char* key), {
  try {
    var value = localStorage.getItem(UTF8ToString(key));
    if (value === null) return -1;
    Module.match3Kept = value;
    return lengthBytesUTF8(value);
  } catch (e) {
    Module.match3Kept = String((e && e.message) || e);
    return -2 - lengthBytesUTF8(Module.match3Kept);
  }
});

EM_JS(void, TakeKept, (char* into, int size), {
  stringToUTF8(Module.match3Kept, into, size);
  Module.match3Kept = undefined;
});

// 0 when written, else the length of the browser's reason (a full quota).
EM_JS(int, StorageSet, (const char* key, const char* text), {
  try {
    localStorage.setItem(UTF8ToString(key), UTF8ToString(text));
    return 0;
  } catch (e) {
    Module.match3Kept = String((e && e.name === "QuotaExceededError" ? "the browser's storage is full: " : "") +
                               ((e && e.message) || e));
    return lengthBytesUTF8(Module.match3Kept);
  }
});

// Copies the entry to the first free "KEY.bad", "KEY.bad2", ... and then
// removes it. The copy comes first: a tab closed in between leaves both,
// and the next launch sets the entry aside again, to the next free name.
// Answers the number of the name taken, 0 when all are taken, or minus the
// length of the browser's reason.
EM_JS(int, StorageSetAside, (const char* key), {
  var name = UTF8ToString(key);
  try {
    var value = localStorage.getItem(name);
    if (value === null) value = "";
    for (var n = 1; n < 1000; ++n) {
      var candidate = name + ".bad" + (n === 1 ? "" : n);
      if (localStorage.getItem(candidate) !== null) continue;
      localStorage.setItem(candidate, value);
      localStorage.removeItem(name);
      return n;
    }
    return 0;
  } catch (e) {
    Module.match3Kept = String((e && e.message) || e);
    return -Math.max(1, lengthBytesUTF8(Module.match3Kept));
  }
});

// Browsers may clear a site's storage when the device runs short of room,
// unless the site's storage is persistent. Asked once there is progress to
// lose, not at the first launch: some browsers ask the player, and a
// question before anything has been played is one a player refuses.
EM_JS(void, AskToPersist, (), {
  try {
    if (!navigator.storage || !navigator.storage.persist) return;
    navigator.storage.persisted().then(function (already) {
      if (!already) return navigator.storage.persist();
    }).catch(function () {});
  } catch (e) {
  }
});

// Another document of the page's origin (a tab, the home-screen app) changed
// the entry; null key: it cleared the storage. This document's own writes
// raise no such event. `changed` is a function of the wasm table (EM_JS
// takes no function pointer type), called with `store`.
EM_JS(void, StorageListen, (const char* key, int changed, void* store), {
  var name = UTF8ToString(key);
  window.addEventListener("storage", function (e) {
    if (e.storageArea === localStorage && (e.key === name || e.key === null)) dynCall("vi", changed, [store]);
  });
});

std::string KeptText(int length) {
  std::string text(static_cast<size_t>(length) + 1, '\0');
  TakeKept(text.data(), length + 1);
  text.resize(static_cast<size_t>(length));
  return text;
}

}  // namespace

bool BrowserSaveStore::IsAvailable(std::string& why) {
  const int length = StorageProbe();
  if (length == 0) return true;
  why = KeptText(length);
  return false;
}

std::string BrowserSaveStore::Name() const { return "the browser's storage (" + key_ + ")"; }

Result<std::optional<std::string>> BrowserSaveStore::Read() {
  const int length = StorageGet(key_.c_str());
  if (length == -1) return std::optional<std::string>();
  if (length < -1) return Error{"it cannot be read (" + KeptText(-2 - length) + ")"};
  return std::optional<std::string>(KeptText(length));
}

Result<> BrowserSaveStore::Write(const std::string& text) {
  if (const int length = StorageSet(key_.c_str(), text.c_str())) return Error{KeptText(length)};
  if (!askedToPersist_) {
    askedToPersist_ = true;
    AskToPersist();
  }
  return {};
}

void BrowserSaveStore::WhenChangedElsewhere(std::function<void()> changed) {
  changed_ = std::move(changed);
  if (listening_ || !changed_) return;
  listening_ = true;
  StorageListen(key_.c_str(), static_cast<int>(reinterpret_cast<intptr_t>(&BrowserSaveStore::Changed)), this);
}

// Runs as the browser delivers the event, between two frames of the game.
void BrowserSaveStore::Changed(void* store) {
  auto* self = static_cast<BrowserSaveStore*>(store);
  if (self->changed_) self->changed_();
}

Result<std::string> BrowserSaveStore::SetAside() {
  const int n = StorageSetAside(key_.c_str());
  if (n > 0) return key_ + ".bad" + (n == 1 ? "" : std::to_string(n));
  return Error{n == 0 ? "every name for a set-aside save is taken" : KeptText(-n)};
}

}  // namespace m3
