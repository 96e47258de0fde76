'use strict';
// Karel without a keyboard: a tap on the screen goes to the program, which decides what it
// means; the key bar gives the keys a tablet lacks; a hidden text field brings up the device's
// own keyboard, whose text arrives as the keys a keyboard would give. page.js draws the screen
// and takes the physical keys; this file only feeds it, and places the key bar.
(() => {
  const Columns = 80;
  const Rows = 25;
  const Pointer = 0x10000;
  const LegibleCellWidth = 8;
  const LegibleCellHeight = 12;  // as page.js has it
  const TapSlop = 10;  // CSS pixels a finger may move and still tap
  const RepeatAfterMs = 450;
  const RepeatEveryMs = 70;
  // The field always holds this one character before what is typed, so that a Backspace on
  // the device's keyboard has something to delete and is seen.
  const Before = '\u00a0';
  // Characters a device keyboard may type that are keys.
  const TypedKeys = { '\n': 'Enter', '\t': 'Tab' };

  const karel = Module.karel;
  const grid = document.getElementById('grid');
  const stage = document.getElementById('stage');
  const display = document.getElementById('display');
  const keybar = document.getElementById('keybar');
  const keysToggle = document.getElementById('keys-toggle');
  const typing = document.getElementById('typing');
  const deviceKeyboard = document.getElementById('device-keyboard');
  const turnNotice = document.getElementById('turn-notice');
  const touchFirst = window.matchMedia('(pointer: coarse)');

  // ---- Taps on the screen ----

  function cellOf(event) {
    const box = grid.getBoundingClientRect();
    if (box.width === 0 || box.height === 0) return null;
    const rows = karel.shownRows();
    const x = Math.floor(((event.clientX - box.left) / box.width) * Columns) + 1;
    const place = Math.floor(((event.clientY - box.top) / box.height) * rows.length);
    if (x < 1 || x > Columns || place < 0 || place >= rows.length) return null;
    return { x, y: rows[place] };
  }

  // A key typed while the hidden field is not focused comes from a keyboard of the device's
  // own, and the device's on-screen one is then not wanted for a tap on the text.
  let physicalKeyboard = false;
  window.addEventListener('keydown', (event) => {
    if (event.target !== typing && event.key !== 'Unidentified') physicalKeyboard = true;
  }, true);

  function typingAt(cell) {
    const area = karel.typing;
    return area.left !== 0 && cell.x >= area.left && cell.x <= area.right && cell.y >= area.top &&
           cell.y <= area.bottom;
  }

  // A tap is one finger (or the mouse's main button) pressed and lifted where it went down; a
  // pinch, a scroll or a second finger makes none. It goes to Karel as the finger lifts, on the
  // cell where it went down.
  let press = null;

  grid.addEventListener('pointerdown', (event) => {
    // The focus stays in the typing field, and the device's keyboard as it was.
    event.preventDefault();
    press = event.isPrimary && event.button === 0
      ? { id: event.pointerId, x: event.clientX, y: event.clientY, cell: cellOf(event) }
      : null;
  });
  grid.addEventListener('pointerup', (event) => {
    const tap = press;
    press = null;
    if (tap === null || tap.cell === null || event.pointerId !== tap.id) return;
    if (Math.hypot(event.clientX - tap.x, event.clientY - tap.y) > TapSlop) return;
    // Inside the lifting finger's handler, where a browser lets a page bring up its keyboard.
    if (event.pointerType !== 'mouse' && !physicalKeyboard && typingAt(tap.cell) &&
        document.activeElement !== typing) {
      typing.focus({ preventScroll: true });
    }
    karel.deliver(Pointer | (tap.cell.y << 8) | tap.cell.x);
  });
  grid.addEventListener('pointercancel', () => { press = null; });
  grid.addEventListener('contextmenu', (event) => event.preventDefault());

  // ---- Keys by name, with the sticky modifiers ----

  const latched = { ctrl: false, alt: false };
  const modifierButtons = {};
  for (const button of keybar.querySelectorAll('[data-modifier]')) {
    modifierButtons[button.dataset.modifier] = button;
  }

  function latch(name, on) {
    latched[name] = on;
    modifierButtons[name].setAttribute('aria-pressed', String(on));
  }

  // Sends the PC key of a DOM key name or a typed character, with the latched Ctrl and Alt,
  // which it uses up. True when Karel took a key.
  function send(name) {
    const init = { key: name, ctrlKey: latched.ctrl, altKey: latched.alt };
    if (/^[a-z]$/i.test(name)) init.code = `Key${name.toUpperCase()}`;
    latch('ctrl', false);
    latch('alt', false);
    const key = karel.pcKey(new KeyboardEvent('keydown', init));
    return key !== null && karel.deliver(key);
  }

  // ---- The key bar ----

  let repeat = null;

  function stopRepeat() {
    if (repeat === null) return;
    clearTimeout(repeat.timer);
    clearInterval(repeat.interval);
    repeat.button.classList.remove('down');
    repeat = null;
  }

  keybar.addEventListener('contextmenu', (event) => event.preventDefault());
  // A key goes as the finger goes down, and repeats while it stays, except on the one-row bar:
  // there a finger may be scrolling the bar, and the key goes as a tap's finger lifts.
  let pending = null;

  function pressKey(button) {
    stopRepeat();
    if (button.dataset.modifier) {
      latch(button.dataset.modifier, !latched[button.dataset.modifier]);
      return;
    }
    const name = button.dataset.key;
    if (name === undefined) return;
    send(name);
    return name;
  }

  keybar.addEventListener('pointerdown', (event) => {
    const button = event.target.closest('button');
    // Keeps the focus where it is, and with it the device's keyboard.
    event.preventDefault();
    pending = null;
    if (button === null || event.button !== 0) return;
    if (stage.classList.contains('compact')) {
      pending = { button, id: event.pointerId, x: event.clientX, y: event.clientY };
      return;
    }
    const name = pressKey(button);
    if (name === undefined) return;
    button.classList.add('down');
    repeat = { button, timer: 0, interval: 0 };
    if ('repeat' in button.dataset) {
      repeat.timer = setTimeout(() => {
        repeat.interval = setInterval(() => send(name), RepeatEveryMs);
      }, RepeatAfterMs);
    }
  });
  keybar.addEventListener('pointerup', (event) => {
    const tap = pending;
    pending = null;
    if (tap === null || event.pointerId !== tap.id) return;
    if (Math.hypot(event.clientX - tap.x, event.clientY - tap.y) > TapSlop) return;
    if (event.target.closest('button') === tap.button) pressKey(tap.button);
  });
  keybar.addEventListener('pointercancel', () => { pending = null; });
  for (const type of ['pointerup', 'pointercancel', 'pointerleave']) {
    keybar.addEventListener(type, stopRepeat);
  }
  // Enter or Space on a key of the bar (a keyboard, a switch or a screen reader presses it so):
  // the same key once. A pointer's click came as its press already. Listened to on each key,
  // not on the bar: a bar that takes clicks draws the browser's touch adjustment, and a tap on
  // the screen's key line just above it landed on the bar.
  for (const button of keybar.querySelectorAll('button')) {
    if (button === deviceKeyboard) continue;
    button.addEventListener('click', (event) => {
      if (event.detail !== 0) return;
      if (button.dataset.modifier) latch(button.dataset.modifier, !latched[button.dataset.modifier]);
      else if (button.dataset.key !== undefined) send(button.dataset.key);
    });
  }
  // The keys that show a symbol are named in words for screen readers and voice control.
  const KeyNames = {
    Backspace: 'Askelpalautin', Enter: 'Enter', ArrowUp: 'Ylös', ArrowDown: 'Alas',
    ArrowLeft: 'Vasemmalle', ArrowRight: 'Oikealle',
  };
  for (const button of keybar.querySelectorAll('[data-key]')) {
    const name = KeyNames[button.dataset.key];
    if (name !== undefined) button.setAttribute('aria-label', name);
  }
  deviceKeyboard.setAttribute('aria-label', 'Kirjoita laitteen omalla näppäimistöllä');

  // ---- The device's own keyboard ----

  // What was typed into the field since it was last emptied, each character with whether
  // Karel took a key for it: an input method may still change it.
  let typed = [];

  function emptyField() {
    typed = [];
    typing.value = Before;
    typing.setSelectionRange(Before.length, Before.length);
  }

  // The field's text against what it held: characters taken back are Backspaces (for those
  // Karel got), new ones are typed.
  function takeTyped() {
    const value = [...typing.value];
    const kept = value[0] === Before;
    const text = kept ? value.slice(1) : value;
    let same = 0;
    while (kept && same < typed.length && same < text.length && typed[same].char === text[same]) {
      same++;
    }
    for (let i = typed.length - 1; i >= same; i--) if (typed[i].sent) send('Backspace');
    if (!kept) send('Backspace');
    typed.length = same;
    for (const char of text.slice(same)) {
      typed.push({ char, sent: send(TypedKeys[char] ?? char) });
    }
  }

  typing.addEventListener('input', (event) => {
    takeTyped();
    if (!event.isComposing) emptyField();
  });
  typing.addEventListener('compositionend', () => {
    takeTyped();
    emptyField();
  });
  typing.addEventListener('focus', () => {
    emptyField();
    deviceKeyboard.setAttribute('aria-pressed', 'true');
    arrange();
  });
  typing.addEventListener('blur', () => {
    deviceKeyboard.setAttribute('aria-pressed', 'false');
    arrange();
  });
  deviceKeyboard.addEventListener('click', () => {
    if (document.activeElement === typing) typing.blur();
    else typing.focus({ preventScroll: true });
  });

  // ---- Where the key bar goes ----

  function cellWidth() {
    return karel.cellSize(display.clientWidth, display.clientHeight).width;
  }

  // The bar goes below the screen or beside it, wherever the screen's cells come out larger.
  // Below, it stands right under the screen, so that the room left at the bottom is where the
  // device's keyboard comes up. Where neither leaves legible cells (a phone with its keyboard
  // up), the bar is one row that scrolls sideways, and the screen shows the rows around the
  // cursor (page.js). A phone held upright is asked to turn, since 80 columns cannot be legible
  // across it.
  function arrange() {
    display.style.flex = '';
    display.style.height = '';
    stage.classList.remove('turn', 'compact');
    if (!keybar.hidden) {
      stage.classList.add('keys-beside');
      const beside = cellWidth();
      const besideHeight = karel.cellSize(display.clientWidth, display.clientHeight).height;
      stage.classList.remove('keys-beside');
      const screenHeight = karel.cellSize(display.clientWidth, display.clientHeight).height;
      if (Math.max(besideHeight, screenHeight) < LegibleCellHeight) {
        stage.classList.add('compact');
      } else if (beside > cellWidth()) {
        stage.classList.add('keys-beside');
      } else {
        // It may still shrink, should the tool bar above grow.
        display.style.flex = '0 1 auto';
        display.style.height = `${Math.ceil(screenHeight * Rows)}px`;
      }
    }
    const upright = document.documentElement.clientHeight > document.documentElement.clientWidth;
    const turn = touchFirst.matches && upright && cellWidth() < LegibleCellWidth;
    if (turn) {
      // Nothing but the request: the keys would be of no use yet.
      display.style.flex = '';
      display.style.height = '';
      stage.classList.remove('keys-beside', 'compact');
      stage.classList.add('turn');
    }
    turnNotice.hidden = !turn;
    karel.layout();
  }

  function showKeyBar(on) {
    keybar.hidden = !on;
    keysToggle.setAttribute('aria-pressed', String(on));
    if (!on) stopRepeat();
    arrange();
  }

  keysToggle.addEventListener('click', () => showKeyBar(keybar.hidden));
  window.addEventListener('resize', arrange);
  // A tool bar that takes a second row (a long note, a narrow window) leaves less room.
  let toolbarHeight = 0;
  new ResizeObserver(() => {
    const height = document.getElementById('toolbar').offsetHeight;
    if (height === toolbarHeight) return;
    toolbarHeight = height;
    arrange();
  }).observe(document.getElementById('toolbar'));
  showKeyBar(touchFirst.matches);
})();
