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

  // All that the page holds while Karel runs, in one place.
  const state = {
    // Keys
    keyWaiters: [],
    // Sound
    audio: null,
    audioStarting: false,
    // The screen
    cellsAt: 0,  // the address of the video memory in the WebAssembly memory
    cursorX: 1,
    cursorY: 1,
    shownValid: false,
    shownBlink: true,
    cursorDrawnAt: -1,
    fontReady: false,
    cellWidth: 8,
    cellHeight: 16,
    bandRows: 0,  // rows of the band between the title and the key line; 0: all 25 shown
    bandFirst: 2,  // the band's first row
    scale: 1,  // the cells drawn this many times as large as the fitted screen (access.js)
    // Turns
    frameAt: -Infinity,  // when the last frame's callback ran, on the page's clock
    frameTime: null,  // and the time the browser gave that frame
    framePeriod: 1000 / 60,
    frameLag: 0,  // how long after its time a frame's callback runs at best
    frameWaiters: [],
    frameWaitTimer: 0,
    turnWaiters: [],
    // The page's life
    restartPressed: false,
    running: false,
    hangupNotes: [],
  };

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

  // A key for Karel, or a tap (Pointer plus row * 256 + column); false when Karel takes none.
  function deliver(input) {
    if (!state.running || Module.karel.keysHeld()) return false;
    startAudioSoon();
    keys.push(input);
    const waiting = state.keyWaiters;
    state.keyWaiters = [];
    waiting.forEach((wake) => wake());
    return true;
  }

  function keyDown(event) {
    if (!state.running || Module.karel.keysHeld()) return;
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



  // Browsers let a page make sound only after the user has done something. Making the audio
  // takes a tenth of a second, so the first key's screen is painted before it.
  function startAudioSoon() {
    if (state.audio !== null) {
      if (state.audio.state === 'suspended') state.audio.resume();
      return;
    }
    if (state.audioStarting || typeof AudioContext === 'undefined') return;
    state.audioStarting = true;
    requestAnimationFrame(() => setTimeout(() => { state.audio = new AudioContext(); }));
  }

  function chirp(fromHz, toHz) {
    if (state.audio === null || state.audio.state !== 'running') return;
    const at = state.audio.currentTime;
    const length = 0.12;
    const tone = state.audio.createOscillator();
    const volume = state.audio.createGain();
    tone.type = 'square';
    tone.frequency.setValueAtTime(Math.max(fromHz, 19), at);
    tone.frequency.linearRampToValueAtTime(Math.max(toHz, 19), at + length);
    volume.gain.setValueAtTime(0.08, at);
    volume.gain.setValueAtTime(0, at + length);
    tone.connect(volume).connect(state.audio.destination);
    tone.start(at);
    tone.stop(at + length);
  }

  // ---- The screen ----

  const glyphs = [];
  const shown = new Uint8Array(Cells * 2);
  const metrics = { ascent: 0, height: 1, advance: 1 };
  // Called after each frame with a bit for each row whose characters changed (access.js).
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
    state.fontReady = true;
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

  // Where even the flattest legible cells would not fit 25 rows (a phone with its keyboard up),
  // the screen shows a band of rows instead: the title, the rows around the cursor and the key
  // line, in legible cells across the whole width.
  const LegibleCellHeight = 12;
  const bandWanted = window.matchMedia('(any-pointer: coarse)');
  const rowPlace = new Int8Array(Rows + 1);  // each row's place on the grid, or -1

  function placeRows() {
    for (let y = 1; y <= Rows; y++) {
      if (state.bandRows === 0) rowPlace[y] = y - 1;
      else if (y === 1) rowPlace[y] = 0;
      else if (y === Rows) rowPlace[y] = state.bandRows + 1;
      else rowPlace[y] = y >= state.bandFirst && y < state.bandFirst + state.bandRows ? y - state.bandFirst + 1 : -1;
    }
  }

  // The rows on the grid from its top, 1-based.
  function shownRows() {
    const rows = [];
    for (let y = 1; y <= Rows; y++) if (rowPlace[y] >= 0) rows[rowPlace[y]] = y;
    return rows;
  }

  // The band follows the cursor: moved only when the cursor leaves it, with the cursor's row
  // in its middle then. In a menu the cursor stands on the title, and the band stays.
  function followCursor() {
    if (state.bandRows === 0 || state.cursorY <= 1 || state.cursorY >= Rows) return;
    if (state.cursorY >= state.bandFirst && state.cursorY < state.bandFirst + state.bandRows) return;
    state.bandFirst = Math.min(Math.max(state.cursorY - (state.bandRows >> 1), 2), Rows - state.bandRows);
    placeRows();
    state.shownValid = false;
    state.cursorDrawnAt = -1;
  }

  // Where a finger or the device's keyboard is at work: a desktop window made low keeps the
  // whole screen.
  function bandAllowed() {
    return bandWanted.matches || document.activeElement === document.getElementById('typing') ||
           document.getElementById('stage')?.classList.contains('compact') === true;
  }

  // The cells fill the display box. They are drawn at whole pixels (so that neighbours meet
  // without seams) at least as large as shown, and the grid is scaled to fit.
  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const display = document.getElementById('display');
    // state.scale: how much larger than the fitted screen the cells are drawn (access.js);
    // beyond what fits, the display scrolls and follows the cursor.
    const fitted = cellSize(display.clientWidth, display.clientHeight);
    let fit = { width: fitted.width * state.scale, height: fitted.height * state.scale };
    display.classList.toggle('enlarged', state.scale > 1);
    state.bandRows = 0;
    if (state.scale === 1 && fit.height < LegibleCellHeight && bandAllowed()) {
      const width = display.clientWidth / Columns;
      const height = Math.min(width * 2, Math.max(LegibleCellHeight, width * FlattestCell));
      const rows = Math.floor(display.clientHeight / height);
      if (rows >= 3 && rows < Rows) {
        fit = { width, height };
        state.bandRows = rows - 2;
        state.bandFirst = Math.min(Math.max(state.bandFirst, 2), Rows - state.bandRows);
      }
    }
    placeRows();
    const shown = state.bandRows === 0 ? Rows : state.bandRows + 2;
    state.cellWidth = Math.max(4, Math.ceil(fit.width * ratio));
    state.cellHeight = Math.max(8, Math.ceil(fit.height * ratio));
    grid.width = state.cellWidth * Columns;
    grid.height = state.cellHeight * shown;
    grid.style.width = `${Math.floor(fit.width * Columns)}px`;
    grid.style.height = `${Math.floor(fit.height * shown)}px`;
    state.shownValid = false;
    state.cursorDrawnAt = -1;
    // A canvas given a new size is empty: drawn now, it is never shown so for a frame.
    draw(performance.now());
  }

  function isLineDrawing(glyph) {
    const c = glyph.codePointAt(0);
    return c >= 0x2500 && c <= 0x259F;
  }

  function drawCell(index, byte, attribute, blinkOn) {
    const place = rowPlace[Math.floor(index / Columns) + 1];
    if (place < 0) return;
    const x = (index % Columns) * state.cellWidth;
    const y = place * state.cellHeight;
    const background = Palette[(attribute >> 4) & 7];
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.fillStyle = background;
    context.fillRect(x, y, state.cellWidth, state.cellHeight);
    const glyph = glyphs[byte];
    if (glyph === ' ' || ((attribute & 0x80) && !blinkOn)) return;
    context.save();
    context.beginPath();
    context.rect(x, y, state.cellWidth, state.cellHeight);
    context.clip();
    const sx = state.cellWidth / metrics.advance;
    const sy = state.cellHeight / metrics.height;
    // Lines and blocks are drawn a little larger than the cell and cut at its edges, so that
    // they meet their neighbours without a seam at any size.
    const grow = isLineDrawing(glyph) ? 1.08 : 1;
    context.setTransform(sx * grow, 0, 0, sy * grow, x + (state.cellWidth * (1 - grow)) / 2,
                         y + (state.cellHeight * (1 - grow)) / 2 + metrics.ascent * sy * grow);
    context.fillStyle = Palette[attribute & 15];
    context.fillText(glyph, 0, 0);
    context.restore();
  }

  function drawCursor(index, attribute) {
    const place = rowPlace[Math.floor(index / Columns) + 1];
    if (place < 0) return;
    const x = (index % Columns) * state.cellWidth;
    const y = place * state.cellHeight;
    const thickness = Math.max(2, Math.round(state.cellHeight / 8));
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.fillStyle = Palette[attribute & 15];
    context.fillRect(x, y + state.cellHeight - thickness - Math.floor(state.cellHeight / 16), state.cellWidth,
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
    if (state.cellsAt === 0 || !state.fontReady) return;
    followCursor();
    const heap = Module.HEAPU8;
    // Under reduced motion nothing blinks: blinking cells and the cursor are shown steadily.
    const still = Module.karel.motionReduced();
    const blinkOn = still || Math.floor(now / BlinkMs) % 2 === 0;
    const blinkTurned = blinkOn !== state.shownBlink;
    state.shownBlink = blinkOn;
    context.font = FontName;
    let rowsChanged = state.shownValid ? 0 : (1 << Rows) - 1;  // a bit for each row whose text changed
    const cursorAt = (state.cursorY - 1) * Columns + (state.cursorX - 1);
    const cursorOn = (still || Math.floor(now / CursorMs) % 2 === 0) &&
                     cursorAt >= 0 && cursorAt < Cells && state.cursorX >= 1 && state.cursorX <= Columns;
    let cursorCellDrawn = false;
    for (let i = 0; i < Cells; i++) {
      const byte = heap[state.cellsAt + i * 2];
      const attribute = heap[state.cellsAt + i * 2 + 1];
      const same = byte === shown[i * 2] && attribute === shown[i * 2 + 1];
      if (state.shownValid && same && !(blinkTurned && (attribute & 0x80)) && i !== state.cursorDrawnAt) {
        continue;
      }
      if (byte !== shown[i * 2]) rowsChanged |= 1 << Math.floor(i / Columns);
      shown[i * 2] = byte;
      shown[i * 2 + 1] = attribute;
      drawCell(i, byte, attribute, blinkOn);
      if (i === cursorAt) cursorCellDrawn = true;
    }
    state.shownValid = true;
    state.cursorDrawnAt = -1;
    if (cursorOn) {
      drawCursor(cursorAt, shown[cursorAt * 2 + 1]);
      state.cursorDrawnAt = cursorAt;
    } else if (cursorCellDrawn) {
      state.cursorDrawnAt = -1;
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
  const periods = [];            // the last few frames' lengths

  const channel = new MessageChannel();
  channel.port1.onmessage = () => {
    const waiting = state.turnWaiters;
    state.turnWaiters = [];
    waiting.forEach((wake) => wake());
  };

  function afterThisTask(wake) {
    state.turnWaiters.push(wake);
    channel.port2.postMessage(null);
  }

  function wakeFrameWaiters() {
    clearTimeout(state.frameWaitTimer);
    const waiting = state.frameWaiters;
    state.frameWaiters = [];
    waiting.forEach(afterThisTask);
  }

  // The next frame's callback is expected a frame after this one's time, with the shortest lag
  // after its time that a callback has had since frames began: a frame that waited for the
  // run's turn begins a little late, and counted from such frames each frame's small delay
  // would add to the next until one is missed. A frame's length is the median of the last
  // few, so that a missed frame does not change it.
  function frameBegun(time) {
    state.frameAt = performance.now();
    if (state.frameTime !== null && time - state.frameTime < FramesStoppedMs) {
      periods.push(time - state.frameTime);
      if (periods.length > 9) periods.shift();
      state.framePeriod = [...periods].sort((a, b) => a - b)[periods.length >> 1];
      state.frameLag = Math.min(state.frameLag, state.frameAt - time);
    } else {
      state.frameLag = state.frameAt - time;
    }
    state.frameTime = time;
    wakeFrameWaiters();
  }

  function framesPainted(now) {
    return !document.hidden && now - state.frameAt < FramesStoppedMs;
  }

  function turnEnds() {
    const now = performance.now();
    if (!framesPainted(now)) return now + SliceMs;
    return Math.max(state.frameTime + state.framePeriod + state.frameLag, now + MinStretchMs);
  }

  function turn() {
    return new Promise((wake) => {
      if (!framesPainted(performance.now())) {
        afterThisTask(wake);
        return;
      }
      state.frameWaiters.push(wake);
      // Should the frame not come (the page hidden meanwhile), the run goes on all the same.
      clearTimeout(state.frameWaitTimer);
      state.frameWaitTimer = setTimeout(wakeFrameWaiters, FramesStoppedMs);
    });
  }

  function keyArrival() {
    if (keys.length > 0) return Promise.resolve();
    return new Promise((wake) => state.keyWaiters.push(wake));
  }

  // ---- The tool bar and the restart button ----

  for (const button of document.querySelectorAll('#toolbar button')) {
    // The keys stay Karel's: a tool bar button never keeps the focus.
    button.addEventListener('mousedown', (event) => event.preventDefault());
  }
  document.getElementById('guide').addEventListener('click', openGuide);
  // The restart button comes up where the tap that ended Karel was, and that tap's click would
  // land on it: only a press that begins on the button, or its keys, restarts.
  const restart = document.getElementById('restart');
  restart.addEventListener('pointerdown', () => { state.restartPressed = true; });
  restart.addEventListener('click', (event) => {
    if (state.restartPressed || event.detail === 0) window.location.reload();
  });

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
    if (!state.running) return;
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

  // ---- Karel's folder ----

  // Kept in the browser by storage.js; without it (a page of its own, the benchmark), in
  // memory only.
  const MemoryFolder = {
    load(path) {
      Module.FS.mkdir(path);
    },
    save() {},
    refresh() {},
    store() {
      return null;
    },
    paused(write) {
      write();
    },
    saved() {
      return Promise.resolve();
    },
  };

  function folder() {
    return typeof KarelFolder === 'undefined' ? MemoryFolder : KarelFolder.forKarel;
  }

  // ---- The page's life ----

  // What the emergency copies of the last hiding had to say: where each went, or why it could
  // not go; a terminal writes the same lines to standard error.

  // Hidden or closed with unsaved work: the same emergency copies as a terminal hang-up.
  function pageHidden() {
    if (!state.running) return;
    Module.karel.paused(() => Module._karel_page_hidden());
  }

  function showEnded(text) {
    state.running = false;
    state.restartPressed = false;
    document.getElementById('ended-text').textContent = text;
    const ended = document.getElementById('ended');
    // Below the tool bar, however many rows it takes.
    ended.style.top = `${document.getElementById('toolbar')?.offsetHeight ?? 0}px`;
    ended.hidden = false;
    document.getElementById('display').classList.add('ended');
  }

  // The browser's own stack is far smaller than the terminal program's: a program nested
  // thousands deep can overflow it. Karel cannot go on then, but its memory is intact, so the
  // unsaved work is still copied as on a hang-up.
  function stopped() {
    if (!state.running) return;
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
        state.cellsAt = cells;
        state.running = true;
      },
      cursorAt(x, y) {
        state.cursorX = x;
        state.cursorY = y;
      },
      // For access.js: the cells as last drawn (character, attribute, row by row), their
      // glyphs, the cursor, and a call after each frame with a bit for each row whose
      // characters changed.
      shownCells: () => shown,
      glyphOf: (byte) => glyphs[byte],
      cursor: () => ({ x: state.cursorX, y: state.cursorY }),
      watchScreen(watch) {
        screenWatchers.push(watch);
      },
      // Colours in place of the PC's (16 CSS colours), or the PC's again without one.
      setPalette(colours) {
        Palette.splice(0, Palette.length, ...(colours ?? ClassicPalette));
        state.shownValid = false;
        draw(performance.now());
      },
      setScale(factor) {
        state.scale = factor;
        layout();
      },
      // For tests: where the program's video memory lies.
      cellsAddress: () => state.cellsAt,
      // Whether the user asked for as little motion as can be; access.js answers.
      motionReduced: () => false,
      keyArrival,
      turn,
      turnEnds,
      pcKey,
      deliver,
      cellSize,
      shownRows,
      layout,
      chirp,
      touchFirst() {
        return window.matchMedia('(any-pointer: coarse)').matches;
      },
      // The cells where a tap means typing (left 0: none); touch.js brings up the device's
      // keyboard for a tap there.
      typing: { left: 0, top: 0, right: 0, bottom: 0 },
      typingArea(left, top, right, bottom) {
        Object.assign(Module.karel.typing, { left, top, right, bottom });
      },
      ended() {
        showEnded('Karel on päättynyt.');
      },
      hangupNotes(text) {
        state.hangupNotes = text.split('\n').filter((line) => line !== '');
        for (const line of state.hangupNotes) console.info(line);
      },
      // For tests: the notes of the last hiding.
      lastHangupNotes() {
        return state.hangupNotes.slice();
      },
      // Karel's folder (web_console.cpp, library_karel.js).
      loadFolder: (path) => folder().load(path),
      saveFolder: () => folder().save(),
      refreshFolder: () => folder().refresh(),
      storeFile: (path, bytes) => folder().store(path, bytes),
      // Emergency copies are written inside write().
      paused: (write) => folder().paused(write),
      // For tests: resolves once what was written is kept.
      saved: () => folder().saved(),
      // For tests: whether the program waits for a key with none left to take, all that the
      // keys so far asked for done (a save's writes included).
      idle() {
        return state.keyWaiters.length > 0 && keys.length === 0;
      },
      // Whether a dialog of the page has the keys instead of Karel.
      keysHeld() {
        return document.querySelector('dialog[open]') !== null;
      },
    },
  };
})();
