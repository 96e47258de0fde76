'use strict';
// Karel for a pupil who does not see the canvas, or not well: the screen as text in the page
// (25 rows, what a screen reader or a braille display can read), the changes that matter
// spoken through live regions, a key and a button that say where Karel is, a key that takes
// the focus from the screen to the tool bar and back, the palettes (classic, high contrast,
// the system's forced colours), reduced motion and the text size. page.js draws the screen and
// calls this file after each frame; it never changes what the program sees.
(() => {
  const Columns = 80;
  const Rows = 25;
  // The band of the message and question boxes, and the colours the program gives it.
  const BandTop = 11;
  const BandBottom = 15;
  const BarAttr = 0x5B;
  // The keys of the page itself; the screen has all the others.
  const FocusKey = 'F6';
  const WhereKey = 'F7';
  // During a run at speed, a word about Karel at most this often.
  const RunSummaryMs = 1000;
  // A new title or key line waits this long for the other (a menu flashes its key line, then
  // its title, 200 ms each).
  const SettleMs = 450;
  const Scales = [1, 1.5, 2];

  const karel = Module.karel;
  const byId = (id) => document.getElementById(id);
  const view = byId('screen-text');
  const sayTitle = byId('say-title');
  const sayCursor = byId('say-cursor');
  const assertive = byId('say-assertive');
  const display = byId('display');
  const toolbar = byId('toolbar');
  const whereButton = byId('where');
  const contrastButton = byId('contrast');
  const sizeButton = byId('text-size');

  // ---- The text of a row ----

  // What the screen's glyphs say in words; the lines and frames of the world and the boxes are
  // left out, since a reader would read each as a "box drawing" character.
  const Spoken = {
    '\u25B2': ' Karel pohjoiseen ', '\u25BA': ' Karel itään ', '\u25BC': ' Karel etelään ',
    '\u25C4': ' Karel länteen ', '\u263A': ' beeperi ', '\u263B': ' beepereitä ',
  };
  const isFrame = (glyph) => {
    const c = glyph.codePointAt(0);
    return c >= 0x2500 && c <= 0x259F;
  };

  function spokenGlyph(glyph) {
    if (glyph in Spoken) return Spoken[glyph];
    return isFrame(glyph) ? ' ' : glyph;
  }

  // The cells from column `from` to column `to` (1-based) of row y as words.
  function rowText(y, from = 1, to = Columns) {
    const cells = karel.shownCells();
    let text = '';
    for (let x = from; x <= to; x++) text += spokenGlyph(karel.glyphOf(cells[((y - 1) * Columns + x - 1) * 2]));
    // The file dialog fills its rows with "_".
    return text.replace(/__+/g, ' ').replace(/ +/g, ' ').trim();
  }

  function attributeAt(x, y) {
    return karel.shownCells()[((y - 1) * Columns + x - 1) * 2 + 1];
  }

  // A box is open: the band's rows are all in the bars' colours.
  function bandShown() {
    for (const y of [BandTop, BandBottom]) {
      for (let x = 1; x <= Columns; x++) {
        if (attributeAt(x, y) !== BarAttr) return false;
      }
    }
    return rowText(BandTop) === '' && rowText(BandBottom) === '';
  }

  // ---- Speaking ----

  // A live region says a text only when it changes: the same words twice get a mark that is
  // not read, so that they are said again.
  function say(region, text) {
    if (text === '') return;
    region.textContent = region.textContent === text ? `${text}\u00A0` : text;
  }

  // ---- The text view, after each frame ----

  const rows = Array.from({ length: Rows }, (_, i) => {
    const row = document.createElement('div');
    row.className = 'row';
    row.dataset.row = String(i + 1);
    return row;
  });
  byId('screen-rows').replaceChildren(...rows);

  let lastTitle = '';
  let lastKeyLine = '';
  let titleTimer = 0;
  let boxOpen = false;
  let lastBoxLines = [];
  let lastCursor = { x: 0, y: 0 };
  let lastRunSummary = 0;
  let runSummaryTimer = 0;
  let lastKarel = '';

  function menuChanged() {
    const title = rowText(1, 1, 39);
    const keyLine = rowText(Rows, 1, 76);
    const keysChanged = keyLine !== lastKeyLine;
    if (title === lastTitle && !keysChanged) return;
    lastTitle = title;
    lastKeyLine = keyLine;
    // The world editor's title follows its cursor; the cursor's own words say that.
    if (!keysChanged && title.startsWith('KENTÄN SUUNNITTELU:')) return;
    say(sayTitle, `${title} ${keyLine}`);
  }

  const designingWorld = () => rowText(1, 1, 39).startsWith('KENTÄN SUUNNITTELU:');

  // Where the cursor works: a field of a box, a line of the right pane or of the left one, or a
  // place of the world being designed.
  function cursorWords(cursor) {
    const { x, y } = cursor;
    if (y < 1 || y > Rows || x < 1 || x > Columns) return '';
    if (y >= BandTop && y <= BandBottom && boxOpen) return rowText(y) || 'tyhjä rivi';
    if (y === 1 || y === Rows) return '';
    if (x >= 41) return rowText(y, 41, Columns) || 'tyhjä rivi';
    if (x <= 39 && designingWorld()) return designedPlace(x, y - 1);
    return rowText(y, 1, 39) || 'tyhjä rivi';
  }

  // A place of the world editor's grid in the goal check's words: rows from the bottom,
  // columns from the left.
  function designedPlace(x, y) {
    const street = (row) => 12 - Math.floor(row / 2);
    const avenue = (column) => Math.floor(column / 2);
    const beepers = rowText(1, 1, 39).match(/Beepereitä: (\d+)/);
    if (x % 2 === 0 && y % 2 === 0) {
      return `${street(y)}. rivi alhaalta, ${avenue(x)}. sarake vasemmalta${beepers ? `, beepereitä ${beepers[1]}` : ''}`;
    }
    if (x % 2 === 1 && y % 2 === 1) {
      const glyph = karel.glyphOf(karel.shownCells()[(y * Columns + x - 1) * 2]);
      return `ruutu rivien ${street(y + 1)} ja ${street(y - 1)}, sarakkeiden ${avenue(x - 1)} ja ` +
             `${avenue(x + 1)} välissä${isFrame(glyph) && glyph !== '\u2502' && glyph !== '\u2500' &&
                                     glyph !== '\u253C' ? ', seinää' : ''}`;
    }
    return '';
  }

  // The cursor said where it went: a new line of an editor or a field, every place of the
  // world editor; typing on a line is not said again.
  function cursorChanged() {
    const cursor = karel.cursor();
    const designing = designingWorld();
    const moved = designing ? cursor.x !== lastCursor.x || cursor.y !== lastCursor.y
                            : cursor.y !== lastCursor.y || (cursor.x > 40) !== (lastCursor.x > 40);
    lastCursor = cursor;
    if (!moved) return;
    const inBand = cursor.y >= BandTop && cursor.y <= BandBottom;
    if (boxOpen && !inBand) return;  // the box is said instead
    say(sayCursor, cursorWords(cursor));
  }

  // A message that a box centres on its row, with the cursor on its first character (as
  // the program puts it in a message box), rather than a field being typed in.
  function centredMessageAt(y, cursor) {
    const cells = karel.shownCells();
    let raw = '';
    for (let x = 1; x <= Columns; x++) raw += karel.glyphOf(cells[((y - 1) * Columns + x - 1) * 2]);
    const first = raw.search(/\S/) + 1;
    const length = raw.trim().length;
    return first > 0 && first === Math.floor((Columns - length) / 2) + 1 && cursor.x === first;
  }

  // A box is said when it opens, and when another takes its place in the same frame; what is
  // typed into a box's field is not (the cursor's line says it).
  function boxChanged() {
    const open = bandShown();
    const lines = open ? [12, 13, 14].map((y) => rowText(y)) : [];
    if (open) {
      const cursor = karel.cursor();
      const another = lines.some((line, i) => line !== lastBoxLines[i] &&
                                 (cursor.y !== 12 + i || centredMessageAt(12 + i, cursor)));
      if (!boxOpen || another) say(assertive, lines.filter((line) => line !== '').join(' '));
    }
    boxOpen = open;
    lastBoxLines = lines;
  }

  // During a run: Karel's place at most once a second, and only when it changed.
  function runChanged(rowsChanged) {
    const running = () => rowText(1, 1, 39).startsWith('AJO:');
    if (!running() || boxOpen || (rowsChanged & 0x1FFFFFE) === 0) return;
    clearTimeout(runSummaryTimer);
    const wait = lastRunSummary + RunSummaryMs - performance.now();
    runSummaryTimer = setTimeout(() => {
      if (!running() || boxOpen) return;
      // The first sentence: the place ends where a capital begins the next ("1. rivi" goes on).
      const place = whereabouts().split(/\.\s+(?=[A-ZÅÄÖ])/)[0];
      if (place === '' || place === lastKarel) return;
      lastKarel = place;
      lastRunSummary = performance.now();
      say(sayTitle, place);
    }, Math.max(0, wait));
  }

  karel.watchScreen((rowsChanged) => {
    for (let y = 1; y <= Rows; y++) {
      if (rowsChanged & (1 << (y - 1))) rows[y - 1].textContent = rowText(y) || '\u00A0';
    }
    followCursor();
    if (rowsChanged & (1 | (1 << (Rows - 1)))) {
      clearTimeout(titleTimer);
      titleTimer = setTimeout(menuChanged, SettleMs);
    }
    if (rowsChanged & 0x7C00) boxChanged();  // rows 11 to 15
    cursorChanged();
    runChanged(rowsChanged);
  });

  // ---- Where is Karel ----

  function whereabouts() {
    if (typeof Module._karel_whereabouts !== 'function') return '';
    const at = Module._karel_whereabouts();
    const heap = Module.HEAPU8;
    let end = at;
    while (heap[end] !== 0) end++;
    return new TextDecoder().decode(heap.slice(at, end));
  }

  function sayWhere() {
    say(assertive, whereabouts() || 'Karel ei ole vielä käynnissä.');
  }
  whereButton.addEventListener('click', sayWhere);

  // ---- The focus: the screen or the tool bar ----

  // The keys are the screen's unless the focus is on one of the page's own controls.
  function onControl(element) {
    return element !== null && element !== document.body && element !== view &&
           element.id !== 'typing' && element.closest('dialog') === null;
  }

  window.addEventListener('keydown', (event) => {
    const plain = !event.ctrlKey && !event.altKey && !event.metaKey && !event.shiftKey;
    if (plain && event.key === WhereKey && !event.repeat) {
      event.preventDefault();
      event.stopPropagation();
      sayWhere();
      return;
    }
    const focused = document.activeElement;
    if (onControl(focused)) {
      // Leaving the tool bar, or a key for the control the focus is on.
      event.stopPropagation();
      if ((plain && event.key === FocusKey) || (event.key === 'Escape' && !event.defaultPrevented)) {
        event.preventDefault();
        view.focus();
      } else if (/^F\d+$/.test(event.key)) {
        event.preventDefault();
      }
      return;
    }
    if (plain && event.key === FocusKey && document.querySelector('dialog[open]') === null) {
      event.preventDefault();
      event.stopPropagation();
      const first = [...toolbar.querySelectorAll('button, a[href]')].find((b) => !b.hidden && !b.disabled);
      first?.focus();
    }
  }, true);

  // ---- The view follows the cursor when the text is larger than the window ----

  let scaleIndex = 0;
  let followed = { x: 0, y: 0 };

  function followCursor() {
    if (Scales[scaleIndex] === 1) return;
    const cursor = karel.cursor();
    if (cursor.x === followed.x && cursor.y === followed.y) return;
    followed = cursor;
    const grid = byId('grid');
    const cellWidth = grid.offsetWidth / Columns;
    const cellHeight = grid.offsetHeight / Rows;
    const left = grid.offsetLeft + (cursor.x - 1) * cellWidth;
    const top = grid.offsetTop + (cursor.y - 1) * cellHeight;
    const margin = 2 * cellWidth;
    if (left - margin < display.scrollLeft || left + cellWidth + margin > display.scrollLeft + display.clientWidth) {
      display.scrollLeft = left - display.clientWidth / 2;
    }
    if (top < display.scrollTop || top + cellHeight > display.scrollTop + display.clientHeight) {
      display.scrollTop = top - display.clientHeight / 2;
    }
  }

  sizeButton.addEventListener('click', () => {
    scaleIndex = (scaleIndex + 1) % Scales.length;
    const percent = `${Scales[scaleIndex] * 100} %`;
    sizeButton.textContent = `Tekstin koko ${percent}`;
    karel.setScale(Scales[scaleIndex]);
    followed = { x: 0, y: 0 };
    followCursor();
  });

  // ---- Palettes ----

  // Every text and every wall, beeper and Karel well above the contrast asked for; bars black
  // on white, so that boxes and fields stand out from the panes by more than colour.
  const HighContrast = [
    '#000000', '#0000ff', '#00ff00', '#00ffff', '#ff0000', '#ffffff', '#ffaa00', '#ffffff',
    '#bbbbbb', '#8888ff', '#55ff55', '#000000', '#ff7777', '#ff88ff', '#ffff00', '#ffffff',
  ];
  const moreContrast = window.matchMedia('(prefers-contrast: more)');
  const forcedColours = window.matchMedia('(forced-colors: active)');
  const lessMotion = window.matchMedia('(prefers-reduced-motion: reduce)');
  let highContrastChosen = null;  // null: as the system prefers

  // The system's own colours under forced colours (Windows' contrast themes): the background,
  // text, highlight and link colours it gives the page.
  function systemPalette() {
    const probe = document.createElement('span');
    document.body.append(probe);
    const colour = (name) => {
      probe.style.color = name;
      return getComputedStyle(probe).color;
    };
    const [canvas, text, highlight, highlightText, link] =
      ['Canvas', 'CanvasText', 'Highlight', 'HighlightText', 'LinkText'].map(colour);
    probe.remove();
    return [canvas, link, link, text, link, highlight, link, text,
            text, link, link, highlightText, link, link, link, text];
  }

  function applyPalette() {
    const high = highContrastChosen ?? moreContrast.matches;
    contrastButton.setAttribute('aria-pressed', String(high));
    document.documentElement.classList.toggle('high-contrast', high);
    if (forcedColours.matches) {
      karel.setPalette(systemPalette());
    } else {
      karel.setPalette(high ? HighContrast : null);
    }
  }

  contrastButton.addEventListener('click', () => {
    highContrastChosen = !(highContrastChosen ?? moreContrast.matches);
    applyPalette();
  });
  moreContrast.addEventListener('change', applyPalette);
  forcedColours.addEventListener('change', applyPalette);

  // ---- Motion ----

  karel.motionReduced = () => lessMotion.matches;

  applyPalette();

  // For tests: the text view's rows.
  karel.textView = () => rows.map((row) => row.textContent);
})();
