'use strict';
// The page around Karel's WebAssembly: it draws the 80x25 cells, turns keydown events into PC
// keys and plays the beep. The C++ side (src/platform/web_console.cpp) calls the functions of
// Module.karel. Karel's folder is in memory here; storage.js keeps it in IndexedDB, and
// file_tools.js adds the tool bar's files, where the page has them.

var Module = (() => {
  const Columns = 80;
  const Rows = 25;
  const Cells = Columns * Rows;
  // The PC's sixteen text colours (access.js may put others in their place).
  const Palette = [
    '#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
    '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff',
  ];
  const ClassicPalette = Palette.slice();
  const BlinkMs = 267;   // half the period of a blinking cell, as on the PC
  const CursorMs = 133;  // and of the cursor
  const Extended = 0x100;

  const grid = document.getElementById('grid');
  const screenText = document.getElementById('screen');
  const context = grid.getContext('2d', { alpha: false });

  // ---- Keys ----

  const ExtendedKeys = {
    F1: 0x3B, F2: 0x3C, F3: 0x3D, F4: 0x3E, F5: 0x3F, F6: 0x40, F7: 0x41, F8: 0x42,
    F9: 0x43, F10: 0x44, F11: 0x85, F12: 0x86,
    Home: 0x47, ArrowUp: 0x48, PageUp: 0x49, ArrowLeft: 0x4B, ArrowRight: 0x4D, End: 0x4F,
    ArrowDown: 0x50, PageDown: 0x51, Insert: 0x52, Delete: 0x53,
  };
  const CtrlExtendedKeys = {
    ArrowLeft: 0x73, ArrowRight: 0x74, End: 0x75, PageDown: 0x76, Home: 0x77, PageUp: 0x84,
    ArrowUp: 0x8D, ArrowDown: 0x91,
  };
  const PlainKeys = { Backspace: 0x08, Tab: 0x09, Enter: 0x0D, Escape: 0x1B };
  const ShiftTab = 0x0F;
  // The PC's Alt+letter scan codes, A to Z.
  const AltLetters = [
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
  ];
  // A Chromebook's top row, left to right, sends these where a PC keyboard has F1-F10 (the
  // Search key with them gives the F keys themselves). Some models name a key differently.
  const TopRowKeys = {
    BrowserBack: 'F1', BrowserForward: 'F2', BrowserRefresh: 'F3', ZoomToggle: 'F4',
    Fullscreen: 'F4', LaunchApplication1: 'F5', SelectTask: 'F5', BrightnessDown: 'F6',
    BrightnessUp: 'F7', AudioVolumeMute: 'F8', AudioVolumeDown: 'F9', AudioVolumeUp: 'F10',
  };

  // The PC key of a keydown event: a byte, Extended plus a scan code, or null for a key the
  // PC keyboard has no code for.
  function pcKey(event) {
    if (event.isComposing || event.metaKey) return null;
    const key = TopRowKeys[event.key] ?? event.key;
    const ctrl = event.ctrlKey && !event.altKey;  // Ctrl and Alt together is AltGr
    const alt = event.altKey && !event.ctrlKey;
    if (key in PlainKeys) {
      if (key === 'Tab' && event.shiftKey) return Extended | ShiftTab;
      return PlainKeys[key];
    }
    if (key in ExtendedKeys) {
      if (ctrl) return key in CtrlExtendedKeys ? Extended | CtrlExtendedKeys[key] : null;
      return event.altKey || event.shiftKey ? null : Extended | ExtendedKeys[key];
    }
    if (ctrl) {
      // The letter as printed on the key, whatever the layout types with it.
      let letter = /^[a-z]$/i.test(key) ? key.toUpperCase() : null;
      if (letter === null && /^Key[A-Z]$/.test(event.code)) letter = event.code[3];
      if (letter === null) return null;
      return letter === 'J' ? 0x0D : letter.charCodeAt(0) - 64;  // Ctrl+J is a line feed: Enter
    }
    // Alt and a letter is the PC's Alt code, as in the terminal; a character typed with
    // Alt (Option on a Mac) is that character.
    if (alt && /^[a-z]$/i.test(key)) return Extended | AltLetters[key.toUpperCase().charCodeAt(0) - 65];
    if ([...key].length !== 1) return null;
    const byte = Module._karel_cp437_of(key.codePointAt(0));
    // CP437's glyphs for control codes cannot be typed as characters.
    return byte >= 0x20 && byte !== 0x7F ? byte : null;
  }

  const keys = [];
  let keyWaiters = [];

  // A key for Karel, or a tap (Pointer plus row * 256 + column); false when Karel takes none.
  function deliver(input) {
    if (!running || Module.karel.keysHeld()) return false;
    startAudioSoon();
    keys.push(input);
    const waiting = keyWaiters;
    keyWaiters = [];
    waiting.forEach((wake) => wake());
    return true;
  }

  function keyDown(event) {
    if (!running || Module.karel.keysHeld()) return;
    const key = pcKey(event);
    // The browser's own meaning of these is never wanted while Karel runs.
    if (key !== null || /^F\d+$/.test(event.key) || event.key in TopRowKeys ||
        (event.ctrlKey && !event.altKey)) {
      event.preventDefault();
    }
    if (key === null) {
      startAudioSoon();
      return;
    }
    deliver(key);
  }

  // ---- Sound ----

  let audio = null;

  let audioStarting = false;

  // Browsers let a page make sound only after the user has done something. Making the audio
  // takes a tenth of a second, so the first key's screen is painted before it.
  function startAudioSoon() {
    if (audio !== null) {
      if (audio.state === 'suspended') audio.resume();
      return;
    }
    if (audioStarting || typeof AudioContext === 'undefined') return;
    audioStarting = true;
    requestAnimationFrame(() => setTimeout(() => { audio = new AudioContext(); }));
  }

  function chirp(fromHz, toHz) {
    if (audio === null || audio.state !== 'running') return;
    const at = audio.currentTime;
    const length = 0.12;
    const tone = audio.createOscillator();
    const volume = audio.createGain();
    tone.type = 'square';
    tone.frequency.setValueAtTime(Math.max(fromHz, 19), at);
    tone.frequency.linearRampToValueAtTime(Math.max(toHz, 19), at + length);
    volume.gain.setValueAtTime(0.08, at);
    volume.gain.setValueAtTime(0, at + length);
    tone.connect(volume).connect(audio.destination);
    tone.start(at);
    tone.stop(at + length);
  }

  // ---- The screen ----

  let cellsAt = 0;  // the address of the video memory in the WebAssembly memory
  let cursorX = 1;
  let cursorY = 1;
  const glyphs = [];
  const shown = new Uint8Array(Cells * 2);
  let shownValid = false;
  let shownBlink = true;
  let cursorDrawnAt = -1;
  let fontReady = false;
  let cellWidth = 8;
  let cellHeight = 16;
  const metrics = { ascent: 0, height: 1, advance: 1 };
  // How much larger than the fitted screen the cells are drawn (access.js); beyond what fits,
  // the display scrolls and follows the cursor.
  let scale = 1;
  const screenWatchers = [];
  const FontSize = 100;
  const FontName = `${FontSize}px KarelMono, monospace`;

  const font = new FontFace('KarelMono', 'url(DejaVuSansMono.ttf)');
  document.fonts.add(font);
  font.load().catch(() => {}).then(() => {
    context.font = FontName;
    const measured = context.measureText('\u2588');
    metrics.ascent = measured.fontBoundingBoxAscent;
    metrics.height = measured.fontBoundingBoxAscent + measured.fontBoundingBoxDescent;
    metrics.advance = measured.width;
    fontReady = true;
    layout();
  });

  // The largest cells of the PC's 1:2 shape for a box of width x height CSS pixels. Where
  // those would be narrower than legible (a phone), they may be up to a fifth lower instead,
  // as far as that makes them legible.
  const LegibleCellWidth = 8;
  const FlattestCell = 1.6;
  function cellSize(width, height) {
    const fit = Math.min(width / Columns, height / (Rows * 2));
    if (fit >= LegibleCellWidth) return { width: fit, height: fit * 2 };
    const wide = Math.max(fit, Math.min(width / Columns, height / (Rows * FlattestCell),
                                        LegibleCellWidth));
    return { width: wide, height: Math.min(height / Rows, wide * 2) };
  }

  // The cells fill the display box. They are drawn at whole pixels (so that neighbours meet
  // without seams) at least as large as shown, and the grid is scaled to fit.
  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const display = document.getElementById('display');
    const fitted = cellSize(display.clientWidth, display.clientHeight);
    const fit = { width: fitted.width * scale, height: fitted.height * scale };
    display.classList.toggle('enlarged', scale > 1);
    cellWidth = Math.max(4, Math.ceil(fit.width * ratio));
    cellHeight = Math.max(8, Math.ceil(fit.height * ratio));
    grid.width = cellWidth * Columns;
    grid.height = cellHeight * Rows;
    grid.style.width = `${Math.floor(fit.width * Columns)}px`;
    grid.style.height = `${Math.floor(fit.height * Rows)}px`;
    shownValid = false;
    cursorDrawnAt = -1;
    // A canvas given a new size is empty: drawn now, it is never shown so for a frame.
    draw(performance.now());
  }

  function isLineDrawing(glyph) {
    const c = glyph.codePointAt(0);
    return c >= 0x2500 && c <= 0x259F;
  }

  function drawCell(index, byte, attribute, blinkOn) {
    const x = (index % Columns) * cellWidth;
    const y = Math.floor(index / Columns) * cellHeight;
    const background = Palette[(attribute >> 4) & 7];
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.fillStyle = background;
    context.fillRect(x, y, cellWidth, cellHeight);
    const glyph = glyphs[byte];
    if (glyph === ' ' || ((attribute & 0x80) && !blinkOn)) return;
    context.save();
    context.beginPath();
    context.rect(x, y, cellWidth, cellHeight);
    context.clip();
    const sx = cellWidth / metrics.advance;
    const sy = cellHeight / metrics.height;
    // Lines and blocks are drawn a little larger than the cell and cut at its edges, so that
    // they meet their neighbours without a seam at any size.
    const grow = isLineDrawing(glyph) ? 1.08 : 1;
    context.setTransform(sx * grow, 0, 0, sy * grow, x + (cellWidth * (1 - grow)) / 2,
                         y + (cellHeight * (1 - grow)) / 2 + metrics.ascent * sy * grow);
    context.fillStyle = Palette[attribute & 15];
    context.fillText(glyph, 0, 0);
    context.restore();
  }

  function drawCursor(index, attribute) {
    const x = (index % Columns) * cellWidth;
    const y = Math.floor(index / Columns) * cellHeight;
    const thickness = Math.max(2, Math.round(cellHeight / 8));
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.fillStyle = Palette[attribute & 15];
    context.fillRect(x, y + cellHeight - thickness - Math.floor(cellHeight / 16), cellWidth,
                     thickness);
  }

  // The rows as text, one text node each (all but the last ended by a line feed), so that a
  // frame in which one row changes lays out that row alone.
  const rowTexts = Array.from({ length: Rows }, () => document.createTextNode(''));
  screenText.replaceChildren(...rowTexts);

  function showRowText(y) {
    let row = '';
    for (let x = 0; x < Columns; x++) row += glyphs[shown[(y * Columns + x) * 2]];
    rowTexts[y].data = y < Rows - 1 ? `${row}\n` : row;
  }

  // Each animation frame: its time for the runs' turns, and the screen.
  function paint(now) {
    requestAnimationFrame(paint);
    frameBegun(now);
    draw(now);
  }

  // Once per animation frame and after a new layout: the cells that changed since they were
  // last drawn, the blinking ones when they turn, and the cursor.
  function draw(now) {
    if (cellsAt === 0 || !fontReady) return;
    const heap = Module.HEAPU8;
    // Under reduced motion nothing blinks: blinking cells and the cursor are shown steadily.
    const still = Module.karel.motionReduced();
    const blinkOn = still || Math.floor(now / BlinkMs) % 2 === 0;
    const blinkTurned = blinkOn !== shownBlink;
    shownBlink = blinkOn;
    context.font = FontName;
    let rowsChanged = shownValid ? 0 : (1 << Rows) - 1;  // a bit for each row whose text changed
    const cursorAt = (cursorY - 1) * Columns + (cursorX - 1);
    const cursorOn = (still || Math.floor(now / CursorMs) % 2 === 0) &&
                     cursorAt >= 0 && cursorAt < Cells && cursorX >= 1 && cursorX <= Columns;
    let cursorCellDrawn = false;
    for (let i = 0; i < Cells; i++) {
      const byte = heap[cellsAt + i * 2];
      const attribute = heap[cellsAt + i * 2 + 1];
      const same = byte === shown[i * 2] && attribute === shown[i * 2 + 1];
      if (shownValid && same && !(blinkTurned && (attribute & 0x80)) && i !== cursorDrawnAt) {
        continue;
      }
      if (byte !== shown[i * 2]) rowsChanged |= 1 << Math.floor(i / Columns);
      shown[i * 2] = byte;
      shown[i * 2 + 1] = attribute;
      drawCell(i, byte, attribute, blinkOn);
      if (i === cursorAt) cursorCellDrawn = true;
    }
    shownValid = true;
    cursorDrawnAt = -1;
    if (cursorOn) {
      drawCursor(cursorAt, shown[cursorAt * 2 + 1]);
      cursorDrawnAt = cursorAt;
    } else if (cursorCellDrawn) {
      cursorDrawnAt = -1;
    }
    const changed = rowsChanged;
    for (let y = 0; rowsChanged !== 0; y++, rowsChanged >>>= 1) {
      if (rowsChanged & 1) showRowText(y);
    }
    for (const watch of screenWatchers) watch(changed);
  }

  // ---- Turns: the program's waits ----

  // A run that never waits goes on until the time that turnEnds gave it, then hands the page a
  // turn. While the page is painted that time is when the next frame is due: the run then waits
  // for the frame and goes on in the task after it, so that it neither holds the frame up nor
  // runs inside it. Browsers differ in how they fit frames between busy tasks (one paints
  // every frame between them, another every second one), but none paints late when the page
  // is idle as the frame comes. A page that is not painted (hidden) gets a turn of one task,
  // enough for keys, every SliceMs.
  const SliceMs = 12;
  const MinStretchMs = 4;        // what a run gets even when painting takes the whole frame
  const FramesStoppedMs = 100;   // no frame for this long: the page is not being painted
  let frameAt = -Infinity;       // when the last frame's callback ran, on the page's clock
  let frameTime = null;          // and the time the browser gave that frame
  let framePeriod = 1000 / 60;
  let frameLag = 0;              // how long after its time a frame's callback runs at best
  const periods = [];            // the last few frames' lengths
  let frameWaiters = [];
  let frameWaitTimer = 0;

  const channel = new MessageChannel();
  let turnWaiters = [];
  channel.port1.onmessage = () => {
    const waiting = turnWaiters;
    turnWaiters = [];
    waiting.forEach((wake) => wake());
  };

  function afterThisTask(wake) {
    turnWaiters.push(wake);
    channel.port2.postMessage(null);
  }

  function wakeFrameWaiters() {
    clearTimeout(frameWaitTimer);
    const waiting = frameWaiters;
    frameWaiters = [];
    waiting.forEach(afterThisTask);
  }

  // The next frame's callback is expected a frame after this one's time, with the shortest lag
  // after its time that a callback has had since frames began: a frame that waited for the
  // run's turn begins a little late, and counted from such frames each frame's small delay
  // would add to the next until one is missed. A frame's length is the median of the last
  // few, so that a missed frame does not change it.
  function frameBegun(time) {
    frameAt = performance.now();
    if (frameTime !== null && time - frameTime < FramesStoppedMs) {
      periods.push(time - frameTime);
      if (periods.length > 9) periods.shift();
      framePeriod = [...periods].sort((a, b) => a - b)[periods.length >> 1];
      frameLag = Math.min(frameLag, frameAt - time);
    } else {
      frameLag = frameAt - time;
    }
    frameTime = time;
    wakeFrameWaiters();
  }

  function framesPainted(now) {
    return !document.hidden && now - frameAt < FramesStoppedMs;
  }

  function turnEnds() {
    const now = performance.now();
    if (!framesPainted(now)) return now + SliceMs;
    return Math.max(frameTime + framePeriod + frameLag, now + MinStretchMs);
  }

  function turn() {
    return new Promise((wake) => {
      if (!framesPainted(performance.now())) {
        afterThisTask(wake);
        return;
      }
      frameWaiters.push(wake);
      // Should the frame not come (the page hidden meanwhile), the run goes on all the same.
      clearTimeout(frameWaitTimer);
      frameWaitTimer = setTimeout(wakeFrameWaiters, FramesStoppedMs);
    });
  }

  function keyArrival() {
    if (keys.length > 0) return Promise.resolve();
    return new Promise((wake) => keyWaiters.push(wake));
  }

  // ---- The tool bar and the restart button ----

  for (const button of document.querySelectorAll('#toolbar button')) {
    // The keys stay Karel's: a tool bar button never keeps the focus.
    button.addEventListener('mousedown', (event) => event.preventDefault());
  }
  document.getElementById('guide').addEventListener('click', openGuide);
  document.getElementById('restart').addEventListener('click', () => window.location.reload());

  // ---- The language guide ----

  // The guide that Karel's help shows after the text menu's and the editor's page, from the
  // program itself, so both always say the same. While it is open the keys are the dialog's:
  // Esc closes it, and none reaches Karel.
  const guideDialog = document.getElementById('guide-dialog');
  guideDialog.addEventListener('keydown', (event) => {
    // Once it is closed a key is Karel's, even while the focus is still on its way back.
    if (!guideDialog.open) return;
    event.stopPropagation();
    // A function key means Karel, never the browser's help or a reload.
    if (/^F\d+$/.test(event.key)) event.preventDefault();
  });
  document.getElementById('guide-close').addEventListener('click', () => guideDialog.close());

  function openGuide() {
    if (!running) return;
    const text = document.getElementById('guide-text');
    if (text.textContent === '') {
      const at = Module._karel_language_guide();
      const heap = Module.HEAPU8;
      let end = at;
      while (heap[end] !== 0) end++;
      text.textContent = new TextDecoder().decode(heap.slice(at, end));
    }
    guideDialog.showModal();
    text.scrollTop = 0;
  }

  // ---- The page's life ----

  let running = false;
  // What the emergency copies of the last hiding had to say: where each went, or why it could
  // not go; a terminal writes the same lines to standard error.
  let hangupNotes = [];

  // Hidden or closed with unsaved work: the same emergency copies as a terminal hang-up.
  function pageHidden() {
    if (!running) return;
    Module.karel.paused(() => Module._karel_page_hidden());
  }

  function showEnded(text) {
    running = false;
    document.getElementById('ended-text').textContent = text;
    document.getElementById('ended').hidden = false;
    document.getElementById('display').style.visibility = 'hidden';
  }

  // The browser's own stack is far smaller than the terminal program's: a program nested
  // thousands deep can overflow it. Karel cannot go on then, but its memory is intact, so the
  // unsaved work is still copied as on a hang-up.
  function stopped() {
    if (!running) return;
    try {
      pageHidden();
    } catch (error) {
      // Nothing more can be saved.
    }
    showEnded(['Karel pysähtyi virheeseen. Tallentamaton työ on kopioitu tiedostoiksi, ' +
               'joiden nimi päättyy .save.', ...hangupNotes].join(' '));
  }

  // A resize observer's notifications left for the next frame are reported as an error event
  // too, though nothing failed: the screen is laid out again then.
  window.addEventListener('error', (event) => {
    if (/^ResizeObserver loop/.test(event.message ?? '')) return;
    stopped();
  });
  window.addEventListener('unhandledrejection', stopped);
  window.addEventListener('keydown', keyDown);
  window.addEventListener('resize', layout);
  // The display box changes with the window and with the key bar beside it.
  new ResizeObserver(layout).observe(document.getElementById('display'));
  window.addEventListener('pagehide', pageHidden);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState !== 'hidden') return;
    pageHidden();
    wakeFrameWaiters();  // a hidden page is not painted: no frame will come
  });
  requestAnimationFrame(paint);

  return {
    print() {},
    printErr() {},
    onAbort: stopped,
    karel: {
      keys,
      start(cells) {
        for (let byte = 0; byte < 256; byte++) {
          glyphs.push(String.fromCodePoint(Module._karel_unicode_of(byte)));
        }
        cellsAt = cells;
        running = true;
      },
      cursorAt(x, y) {
        cursorX = x;
        cursorY = y;
      },
      // For access.js: the cells as last drawn (character, attribute, row by row), their
      // glyphs, the cursor, and a call after each frame with a bit for each row whose
      // characters changed.
      shownCells: () => shown,
      glyphOf: (byte) => glyphs[byte],
      cursor: () => ({ x: cursorX, y: cursorY }),
      watchScreen(watch) {
        screenWatchers.push(watch);
      },
      // Colours in place of the PC's (16 CSS colours), or the PC's again without one.
      setPalette(colours) {
        Palette.splice(0, Palette.length, ...(colours ?? ClassicPalette));
        shownValid = false;
        draw(performance.now());
      },
      setScale(factor) {
        scale = factor;
        layout();
      },
      // For tests: where the program's video memory lies.
      cellsAddress: () => cellsAt,
      // Whether the user asked for as little motion as can be; access.js answers.
      motionReduced: () => false,
      keyArrival,
      turn,
      turnEnds,
      pcKey,
      deliver,
      cellSize,
      chirp,
      ended() {
        showEnded('Karel on päättynyt.');
      },
      hangupNotes(text) {
        hangupNotes = text.split('\n').filter((line) => line !== '');
        for (const line of hangupNotes) console.info(line);
      },
      // For tests: the notes of the last hiding.
      lastHangupNotes() {
        return hangupNotes.slice();
      },
      // The folder, in memory only unless storage.js replaces these.
      loadFolder(path) {
        Module.FS.mkdir(path);
      },
      saveFolder() {},
      refreshFolder() {},
      storeFile() {
        return null;
      },
      // Emergency copies are written inside write().
      paused(write) {
        write();
      },
      // For tests: resolves once what was written is kept.
      saved() {
        return Promise.resolve();
      },
      // For tests: whether the program waits for a key with none left to take, all that the
      // keys so far asked for done (a save's writes included).
      idle() {
        return keyWaiters.length > 0 && keys.length === 0;
      },
      // Whether a dialog of the page has the keys instead of Karel.
      keysHeld() {
        return false;
      },
    },
  };
})();
