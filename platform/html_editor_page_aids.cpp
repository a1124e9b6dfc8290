/*
 * Injects a script into a web engine page that adds editing aids the document never contains, and
 * turns the script's console messages back into actions in C++. The aids are resize handles on the
 * selected picture, dragging a table column's border, opening links, and labelled boxes in place
 * of embed elements. AddHtmlEditorPageAids registers the script text from HtmlEditorPageAidsScript
 * so that it runs as each new document is created. The script reports only by logging, and
 * HandleHtmlEditorPageAidsMessage recognises its link messages by their prefix and passes the
 * address on to OpenLinkAddress. Everything the script draws lives in an adopted style sheet, so
 * serializing the document never includes it.
 */
#include "platform/html_editor_page_aids.h"

#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include "platform/launcher.h"

namespace platform {

// Returns a pointer to a string literal, so the text stays valid for the whole program and needs
// no freeing. The script keeps all its drawing in one constructed CSSStyleSheet that redraw builds
// from three parts: the embed rules, the selected picture's rule and the cursor rule. replaceSync
// runs only when the joined text differs from the last one, and ensureSheet adds the sheet back
// whenever document.adoptedStyleSheets has been replaced. A picture's rule addresses it by its
// :nth-child path from the root, so every tree change must be followed by redraw, which the
// MutationObserver does.
const char* HtmlEditorPageAidsScript() {
  // Handle geometry uses HANDLE 7 and REACH 3. For a picture spanning x 100 to 300, handleAt gives
  // column 0 for x from 97 to 110, column 2 for 290 to 303, and column 1 within 6.5 of 200; the
  // centre spot is not a handle. A corner drag in resizeTo keeps proportions. For a 200 by 100
  // picture dragged at its bottom-right corner by (50, 10), 50·100 ≥ 10·200 selects the horizontal
  // move, so the scale is 250/200 and the result is 250 by 125. Left and top handles negate the
  // movement, and no side drops below 8 pixels.
  return R"js(
(function () {
  'use strict';
  if (window.__diaryEditorAids) return;

  var OPEN = '\u0001diary-editor:open:';
  var HANDLE = 7;        // a handle's side, in pixels
  var REACH = 3;         // how far outside its square a handle still takes the mouse
  var SMALLEST = 8;      // a picture is never made smaller than this, either way
  var HANDLE_COLOR = '#1f5fbf';

  var sheet = new CSSStyleSheet();
  var sheetText = null;
  var embedRules = '';
  var picture = null;    // the selected picture, while the page is in edit mode
  var drag = null;       // the resize under way

  function editable() { return document.designMode === 'on'; }

  // --- The style sheet: kept with the document object, never in its markup

  function ensureSheet() {
    var sheets = Array.prototype.slice.call(document.adoptedStyleSheets);
    if (sheets.indexOf(sheet) < 0) {
      sheets.push(sheet);
      document.adoptedStyleSheets = sheets;
    }
  }

  function cssString(text) {
    return '"' + text.replace(/[\\"]/g, '\\$&').replace(/[\u0000-\u001f\u007f]/g, function (c) {
      return '\\' + c.charCodeAt(0).toString(16) + ' ';
    }) + '"';
  }

  function xmlText(text) {
    return text.replace(/[&<>"']/g, function (c) {
      return {'&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;'}[c];
    });
  }

  // The selector of exactly this element, by its place in the tree.
  function pathOf(element) {
    var steps = [];
    for (var e = element; e !== document.documentElement; e = e.parentElement) {
      if (!e) return null;
      var n = 1;
      for (var s = e.previousElementSibling; s; s = s.previousElementSibling) n++;
      steps.unshift(':nth-child(' + n + ')');
    }
    return ':root > ' + steps.join(' > ');
  }

  // A flash movie's box: its file's name drawn on a grey ground with a dashed edge. The ground lets
  // the text under the box show through, as a movie with a transparent ground would.
  function flashRules() {
    var rules = ['embed { background-color: rgba(228, 232, 238, 0.6) !important; outline: 1px dashed #7d8590 !important;' +
                 ' outline-offset: -1px !important; background-repeat: no-repeat !important;' +
                 ' background-position: center !important; }'];
    var seen = new Set();
    var embeds = document.getElementsByTagName('embed');
    for (var i = 0; i < embeds.length; i++) {
      var src = embeds[i].getAttribute('src');
      if (src === null || seen.has(src)) continue;
      seen.add(src);
      var name = src.split(/[\\\/]/).pop() || src;
      var label = 'Flash 动画：' + name;
      var svg = '<svg xmlns="http://www.w3.org/2000/svg" width="800" height="40">' +
                '<text x="400" y="25" text-anchor="middle" font-family="sans-serif" font-size="13" fill="#3c4450">' +
                xmlText(label) + '</text></svg>';
      rules.push('embed[src=' + cssString(src) + '] { background-image: url("data:image/svg+xml,' +
                 encodeURIComponent(svg) + '") !important; }');
    }
    return rules.join('\n');
  }

  // The selected picture's handles: eight squares painted in a padding that a negative margin of the
  // same size takes back, so the text around the picture does not move.
  function pictureRule() {
    if (!picture) return '';
    var path = pathOf(picture);
    if (!path) return '';
    var square = 'linear-gradient(' + HANDLE_COLOR + ', ' + HANDLE_COLOR + ')';
    var places = ['0 0', '50% 0', '100% 0', '0 50%', '100% 50%', '0 100%', '50% 100%', '100% 100%'];
    var layers = places.map(function (at) { return square + ' ' + at + ' / ' + HANDLE + 'px ' + HANDLE + 'px no-repeat'; });
    // The picture stays visible under its handles instead of being covered by the selection's colour.
    return path + ' { box-sizing: content-box !important; padding: ' + HANDLE + 'px !important;' +
           ' margin: -' + HANDLE + 'px !important; background: ' + layers.join(', ') + ' !important;' +
           ' outline: 1px dashed ' + HANDLE_COLOR + ' !important; outline-offset: -' + Math.ceil(HANDLE / 2) + 'px !important; }\n' +
           path + '::selection { background-color: transparent !important; }';
  }

  function redraw() {
    if (picture && !drag && (!editable() || !picture.isConnected)) picture = null;
    var text = embedRules + '\n' + pictureRule() + '\n' + cursorRule;
    if (text !== sheetText) {
      sheet.replaceSync(text);
      sheetText = text;
    }
    ensureSheet();
  }

  function redrawAll() {
    embedRules = flashRules();
    redraw();
  }

  // --- The selected picture: the one picture the selection holds, in edit mode

  function pictureOfSelection() {
    var sel = window.getSelection();
    if (!editable() || sel.rangeCount !== 1) return null;
    var range = sel.getRangeAt(0);
    if (range.startContainer !== range.endContainer || range.endOffset - range.startOffset !== 1) return null;
    var node = range.startContainer.childNodes[range.startOffset];
    return node && node.nodeName === 'IMG' ? node : null;
  }

  function selectPicture(img) {
    var range = document.createRange();
    range.selectNode(img);
    var sel = window.getSelection();
    sel.removeAllRanges();
    sel.addRange(range);
    picture = img;
    redraw();
  }

  document.addEventListener('selectionchange', function () {
    if (drag) return;
    var now = pictureOfSelection();
    if (now !== picture) {
      picture = now;
      redraw();
    }
  });

  // The handle of the picture under the point: {col, row}, 0 left/top, 1 middle, 2 right/bottom.
  function handleAt(img, x, y) {
    var r = img.getBoundingClientRect();
    function place(at, start, end) {
      if (at >= start - REACH && at <= start + HANDLE + REACH) return 0;
      if (at >= end - HANDLE - REACH && at <= end + REACH) return 2;
      var middle = (start + end) / 2;
      if (Math.abs(at - middle) <= HANDLE / 2 + REACH) return 1;
      return -1;
    }
    var col = place(x, r.left, r.right), row = place(y, r.top, r.bottom);
    if (col < 0 || row < 0 || (col === 1 && row === 1)) return null;
    return {col: col, row: row};
  }

  function resizeTo(x, y) {
    var dx = x - drag.x, dy = y - drag.y;
    if (drag.col === 0) dx = -dx;
    if (drag.row === 0) dy = -dy;
    var w = drag.width, h = drag.height;
    if (drag.col !== 1 && drag.row !== 1) {
      // A corner: the picture keeps its proportions, scaled by the larger of the two movements.
      var scale = Math.abs(dx) * h >= Math.abs(dy) * w ? (w + dx) / w : (h + dy) / h;
      scale = Math.max(scale, SMALLEST / Math.min(w, h));
      w *= scale;
      h *= scale;
    } else if (drag.col !== 1) {
      w += dx;
    } else {
      h += dy;
    }
    var width = String(Math.max(SMALLEST, Math.round(w))), height = String(Math.max(SMALLEST, Math.round(h)));
    var img = drag.picture;
    // A size in the picture's style would win over its attributes: the attributes hold the size.
    if (img.style.width || img.style.height) {
      img.style.removeProperty('width');
      img.style.removeProperty('height');
      if (!img.getAttribute('style')) img.removeAttribute('style');
    }
    if (img.getAttribute('width') !== width) img.setAttribute('width', width);
    if (img.getAttribute('height') !== height) img.setAttribute('height', height);
  }

  // --- Table columns: the border at a cell's right can be dragged to widen or narrow its column

  var columnDrag = null;

  function cellOf(node) {
    for (; node && node !== document; node = node.parentNode) {
      if (node.nodeName === 'TD' || node.nodeName === 'TH') return node;
    }
    return null;
  }
  function tableOf(cell) {
    for (var node = cell.parentNode; node && node !== document; node = node.parentNode) {
      if (node.nodeName === 'TABLE') return node;
    }
    return null;
  }

  // The cells whose right edge is the column border under the point (the border at the left of the
  // cell under it counts too, but not the table's own left edge), or null.
  function columnAt(target, x) {
    var cell = cellOf(target), table = cell && tableOf(cell);
    if (!table) return null;
    var r = cell.getBoundingClientRect(), edge;
    if (Math.abs(x - r.right) <= REACH) edge = r.right;
    else if (Math.abs(x - r.left) <= REACH && r.left - table.getBoundingClientRect().left > REACH) edge = r.left;
    else return null;
    var cells = Array.prototype.filter.call(table.querySelectorAll('td, th'), function (c) {
      return tableOf(c) === table && Math.abs(c.getBoundingClientRect().right - edge) <= 1.5;
    });
    return cells.length ? cells : null;
  }

  function resizeColumnTo(x) {
    var dx = x - columnDrag.x;
    columnDrag.cells.forEach(function (cell, i) {
      var width = String(Math.max(SMALLEST, Math.round(columnDrag.widths[i] + dx)));
      if (cell.style.width) {
        cell.style.removeProperty('width');
        if (!cell.getAttribute('style')) cell.removeAttribute('style');
      }
      if (cell.getAttribute('width') !== width) cell.setAttribute('width', width);
    });
  }

  // --- The mouse

  var CURSORS = [['nwse-resize', 'ns-resize', 'nesw-resize'], ['ew-resize', '', 'ew-resize'],
                 ['nesw-resize', 'ns-resize', 'nwse-resize']];
  var cursorRule = '';

  // The pointer's shape over a handle or a column border.
  function showCursor(name) {
    var rule = name ? ':root, :root * { cursor: ' + name + ' !important; }' : '';
    if (rule !== cursorRule) {
      cursorRule = rule;
      redraw();
    }
  }

  window.addEventListener('mousedown', function (e) {
    if (e.button !== 0 || !editable()) return;
    var img = e.target && e.target.nodeName === 'IMG' ? e.target : null;
    if (!img) {
      var cells = columnAt(e.target, e.clientX);
      if (cells) {
        columnDrag = {cells: cells, x: e.clientX, widths: cells.map(function (c) {
          return parseFloat(getComputedStyle(c).width) || c.getBoundingClientRect().width;
        })};
        e.preventDefault();
      }
      return;
    }
    var handle = img === picture ? handleAt(img, e.clientX, e.clientY) : null;
    if (!handle) return;  // the page's own handling: the click selects the picture, a drag moves it
    drag = {picture: img, col: handle.col, row: handle.row, x: e.clientX, y: e.clientY,
            width: Math.max(1, img.width), height: Math.max(1, img.height)};
    e.preventDefault();
  }, true);

  window.addEventListener('mousemove', function (e) {
    if (!drag && !columnDrag) {
      if (!editable()) { showCursor(''); return; }
      var handle = picture && e.target === picture ? handleAt(picture, e.clientX, e.clientY) : null;
      showCursor(handle ? CURSORS[handle.row][handle.col] : columnAt(e.target, e.clientX) ? 'col-resize' : '');
      return;
    }
    if (!(e.buttons & 1)) { drag = columnDrag = null; return; }
    e.preventDefault();
    if (drag) resizeTo(e.clientX, e.clientY); else resizeColumnTo(e.clientX);
  }, true);

  window.addEventListener('mouseup', function (e) {
    if (e.button !== 0) return;
    if (columnDrag) {
      resizeColumnTo(e.clientX);
      columnDrag = null;
      return;
    }
    if (!drag) return;
    resizeTo(e.clientX, e.clientY);
    var img = drag.picture;
    drag = null;
    if (img.isConnected) selectPicture(img); else redraw();
  }, true);

  // --- Links

  function linkOf(node) {
    for (; node && node !== document; node = node.parentNode) {
      if ((node.nodeName === 'A' || node.nodeName === 'AREA') && node.hasAttribute('href')) return node;
    }
    return null;
  }

  window.addEventListener('click', function (e) {
    if (e.button !== 0) return;
    // A click on a picture selects it (the caret does not go beside it).
    if (editable() && e.target && e.target.nodeName === 'IMG' && !drag) selectPicture(e.target);
    var link = linkOf(e.target);
    if (!link) return;
    if (editable() && !e.ctrlKey) return;  // a plain click in edit mode places the caret
    e.preventDefault();
    console.info(OPEN + link.href);
  }, true);

  // --- Following the document and the control

  new MutationObserver(function (records) {
    var elements = false;
    for (var i = 0; i < records.length && !elements; i++) {
      var r = records[i];
      if (r.type === 'attributes') elements = r.attributeName === 'src' && r.target.nodeName === 'EMBED';
      else if (r.type === 'childList') elements = true;
    }
    if (elements) embedRules = flashRules();
    redraw();
  }).observe(document, {subtree: true, childList: true, attributes: true, attributeFilter: ['src']});

  // The control's script replaces the page's style sheets when it starts, sets a document or changes
  // the mode (which it does without any event): after each, the sheet is put back and redrawn.
  function follow(control) {
    ['start', 'setDocument', 'setBrowse'].forEach(function (name) {
      var own = control[name];
      if (typeof own !== 'function') return;
      control[name] = function () {
        var answer = own.apply(this, arguments);
        redrawAll();
        return answer;
      };
    });
    return control;
  }
  var control = window.__diaryEditor ? follow(window.__diaryEditor) : undefined;
  Object.defineProperty(window, '__diaryEditor', {
    configurable: true,
    get: function () { return control; },
    set: function (value) { control = value && typeof value === 'object' ? follow(value) : value; }
  });

  window.__diaryEditorAids = {
    // The selected picture's handles as the page draws them, for those who check: null when none.
    handles: function () {
      if (!picture) return null;
      var r = picture.getBoundingClientRect();
      return [r.left, r.top, r.width, r.height];
    }
  };
  redrawAll();
})();
)js";
}

// Adds the aids to the page's script collection, which applies them to documents loaded
// afterwards. The call therefore has to come before the page loads the document it should act on.
void AddHtmlEditorPageAids(QWebEnginePage& page) {
  QWebEngineScript script;
  script.setName(QStringLiteral("diary-editor-aids"));
  // The isolated application world keeps the script apart from the loaded document's own scripts.
  // The script reads and redefines window.__diaryEditor, so it sees the control's object only when
  // the control's script runs in this same world.
  script.setWorldId(QWebEngineScript::ApplicationWorld);
  // At document creation the script runs before any content exists, so its capturing window
  // listeners and its MutationObserver see everything from the start. It works in either order
  // against the control's script. An existing __diaryEditor is wrapped at once, and one assigned
  // later is wrapped by the property setter the script installs.
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  // Only the main frame gets the aids; links, pictures and tables inside subframes are not handled
  // by this script.
  script.setRunsOnSubFrames(false);
  // The literal contains non-ASCII text in the embed box label, so it is decoded as UTF-8 rather
  // than as Latin-1.
  script.setSourceCode(QString::fromUtf8(HtmlEditorPageAidsScript()));
  // If the script ever runs twice in one document, its window.__diaryEditorAids guard makes the
  // second run return at once.
  page.scripts().insert(script);
}

// Returns false for any message without the prefix, so the caller can treat it as ordinary console
// output. For a matching message it returns true whatever OpenLinkAddress does with the address.
bool HandleHtmlEditorPageAidsMessage(const QString& message) {
  // Built once, on the first call. This is the same prefix as the script's OPEN string, which the
  // script logs directly before a link's href.
  static const QString kOpen = QString::fromLatin1(kHtmlEditorOpenLinkMessage);
  // startsWith compares case-sensitively by default, so the prefix must match exactly.
  if (!message.startsWith(kOpen)) return false;
  // The rest of the message is the link's href property, a resolved absolute address, converted to
  // UTF-8. An empty rest is passed on as an empty string.
  OpenLinkAddress(message.mid(kOpen.size()).toStdString());
  // True even when the address is not opened, so the script's messages can be told apart from
  // others whatever the outcome.
  return true;
}

}  // namespace platform
