// A level in a link: its JSON, deflated by the browser's own
// CompressionStream and written in the URL-safe base64 alphabet, after the
// "#" so that it never goes to a server (a level can be a few kilobytes;
// a query string would be logged and capped).
//   editor.html#level=DATA           opens the level in the editor
//   editor.html#level=DATA&play=1    opens it straight in the game

const LIMIT = 16 << 20;  // As much as the loader reads of a level file.

// Runs bytes through a (de)compression stream, stopping past LIMIT bytes: a
// small link must not inflate to fill the memory.
async function pipe(bytes, stream) {
  const reader = new Blob([bytes]).stream().pipeThrough(stream).getReader();
  const parts = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.length;
    if (size > LIMIT) {
      reader.cancel();
      throw new RangeError("larger than 16 MB");
    }
    parts.push(value);
  }
  const out = new Uint8Array(size);
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}

function toBase64Url(bytes) {
  let text = "";
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(text).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

function fromBase64Url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text)) throw new Error("the link holds characters that are not part of a level");
  const padded = text.replace(/-/g, "+").replace(/_/g, "/") + "===".slice((text.length + 3) % 4);
  const raw = atob(padded);
  const bytes = new Uint8Array(raw.length);
  for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
  return bytes;
}

export async function encodeLevel(text) {
  return toBase64Url(await pipe(new TextEncoder().encode(text), new CompressionStream("deflate-raw")));
}

// The level's text, or an Error that says why the link cannot be read.
export async function decodeLevel(data) {
  let bytes;
  try {
    bytes = await pipe(fromBase64Url(data), new DecompressionStream("deflate-raw"));
  } catch (e) {
    if (e instanceof RangeError) throw new Error("the link's level is larger than 16 MB");
    throw new Error("the link's level cannot be read: it may have been cut short");
  }
  return new TextDecoder("utf-8", { fatal: false }).decode(bytes);
}

export async function shareLinks(base, text) {
  const data = await encodeLevel(text);
  return { edit: `${base}#level=${data}`, play: `${base}#level=${data}&play=1` };
}

// What the fragment of a link asks for: {data, play}, or null.
export function readFragment(hash) {
  const params = new URLSearchParams(String(hash || "").replace(/^#/, ""));
  const data = params.get("level");
  return data ? { data, play: params.get("play") === "1" } : null;
}
