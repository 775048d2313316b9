// The density the game draws at: the screen's own up to 2 device pixels per
// CSS pixel. Sharper than that is hard to see on a phone and costs a weak
// phone's GPU more than twice the pixels (a 3x screen draws 2.25 times fewer).
mergeInto(LibraryManager.library, {
  emscripten_get_device_pixel_ratio__proxy: 'sync',
  emscripten_get_device_pixel_ratio__sig: 'd',
  emscripten_get_device_pixel_ratio: function () {
    var ratio = (typeof devicePixelRatio === 'number' && devicePixelRatio) || 1.0;
    return Math.min(ratio, 2.0);
  },
});
