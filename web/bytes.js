'use strict';
// The bytes of the page's files (Uint8Array): to and from the base64 that lesson.json and the
// class server carry, and compared.

const KarelBytes = (() => {
  function fromBase64(text) {
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  function toBase64(bytes) {
    let binary = '';
    // In slices: an argument list of a whole file's bytes can overflow the call stack.
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary);
  }

  function same(a, b) {
    return a.length === b.length && a.every((byte, i) => byte === b[i]);
  }

  return { fromBase64, toBase64, same };
})();
