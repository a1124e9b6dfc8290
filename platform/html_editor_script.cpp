/*
 * Supplies the page script that lets the host edit a design-mode document through one object,
 * window.__diaryEditor. The host calls start first, then loads text whole with setDocument or in
 * parts with showFirst, stage and a final setDocument. It reads edits back with read and edits
 * through the command, list, link, image, HTML, find and table calls. A MutationObserver logs one
 * changed message per batch the host has not yet read. Every api call except the three loading
 * ones first adds any blocks still waiting to be appended.
 */
#include "platform/html_editor_script.h"

namespace platform {

// read returns keysSeen while the page has seen fewer keys than the host sent, and null when since
// equals the generation. Otherwise it returns [generation, newId, baseId, start, removed, text,
// total], with offsets in UTF-8 bytes. Example: id 4 was sent as pieces head 120, P1 30, P2 40,
// tail 20, and P2 then grows to 45. With baseId 4 and baseBytes 210 the result is start 150,
// removed 40, text the new P2, total 215. A base that does not match gives base 0 and the whole
// text.
const char* HtmlEditorScript() {
  // Table edits use a grid that places each cell at every slot its spans cover. Rows A (colspan 2)
  // B over C D E give [[A,A,B],[C,D,E]], width 3. Loading avoids whole-document layout in three
  // ways. From 2000 body blocks the body's children get content-visibility auto. showFirst drops
  // the start's last block, and a matching full text is then appended 400 blocks per animation
  // frame. Pastes of 16384 or more UTF-16 units are inserted directly rather than by the engine,
  // and those over the host's limit are refused with their size logged.
  return R"js(
(function () {
  'use strict';
  if (window.__diaryEditor) return;

  var CHANGED = '\u0001diary-editor:changed:';
  var generation = 0;      // counts the batches of changes of the document
  var reported = false;    // a change was reported and the host has not read since
  var watching = false;
  var sent = null;         // the pieces of the text last sent to the host (see Reading)
  var sentId = 0;          // its id
  var sentBytes = 0;       // its length in UTF-8 bytes
  var staged = [];         // parts of a document being set

  var observer = new MutationObserver(function (records) {
    noteChanges(records);
    generation++;
    if (!reported) {
      reported = true;
      console.info(CHANGED + generation);
    }
  });

  function editable() { return document.designMode === 'on'; }

  // --- Text

  function isHighSurrogate(c) { return c >= 0xD800 && c <= 0xDBFF; }
  function isLowSurrogate(c) { return c >= 0xDC00 && c <= 0xDFFF; }

  // UTF-8 length of s[from, to); a lone surrogate counts as U+FFFD (3 bytes), as its conversion gives.
  function utf8Length(s, from, to) {
    var n = 0;
    for (var i = from; i < to; i++) {
      var c = s.charCodeAt(i);
      if (c < 0x80) n += 1;
      else if (c < 0x800) n += 2;
      else if (isHighSurrogate(c) && i + 1 < to && isLowSurrogate(s.charCodeAt(i + 1))) { n += 4; i++; }
      else n += 3;
    }
    return n;
  }

  // The empty document (what loading the empty text gives) reads as the empty text.
  function isEmptyDocument() {
    var root = document.documentElement;
    if (document.doctype || root.attributes.length) return false;
    var kids = root.childNodes;
    if (kids.length !== 2 || kids[0] !== document.head || kids[1] !== document.body) return false;
    var head = document.head, body = document.body;
    return !head.attributes.length && !head.childNodes.length && !body.attributes.length &&
           !body.childNodes.length;
  }

  function serialize() {
    if (!document.documentElement || isEmptyDocument()) return '';
    var text = document.documentElement.outerHTML;
    if (document.doctype) text = new XMLSerializer().serializeToString(document.doctype) + text;
    return text;
  }

  // The host counts the keys it passes to the page; a read waits until the page has seen as many, so
  // that it holds everything typed before it was asked for.
  // A key that types a character reaches the page as a keydown and then, as an input event of its own, a
  // keypress that inserts the character: it counts at its keypress, so that a read never falls between
  // the two. Any other key does its work in its keydown and counts there.
  var keysSeen = 0, awaitingPress = 0;
  function typesCharacter(e) {
    return typeof e.key === 'string' && e.key.length === 1 && !e.ctrlKey && !e.metaKey && !e.altKey &&
           !e.isComposing;
  }
  window.addEventListener('keydown', function (e) {
    if (typesCharacter(e)) awaitingPress++;
    else keysSeen++;
  }, true);
  window.addEventListener('keypress', function () {
    if (awaitingPress > 0) { awaitingPress--; keysSeen++; }
  }, true);

  // A page that gets the focus with no caret anywhere gets it at the start of the body, so that typing
  // goes somewhere.
  window.addEventListener('focus', function () {
    if (!window.getSelection().rangeCount) caretAtStart();
  }, true);

  // --- Reading
  //
  // The document's text is kept as pieces: its start (up to and with the body's start tag), each child of
  // the body, and its end; each with its markup and that markup's length in UTF-8 bytes. Joined, they are
  // exactly what serialize() gives. A change marks the body's children it touched (or the whole, when
  // it touched anything outside the body); a read serializes only those again and sends the host the run
  // from the first to the last piece that differs from what it was sent. So a key typed into a long
  // document costs one paragraph's markup, not the whole document's.

  var scratch = document.createElement('div');  // never in the document: serializes a lone text or comment
  var wholeChanged = true;     // something outside the body's children changed: every piece is made again
  var childrenChanged = false; // children were added to or removed from the body
  var changedChildren = new Set();
  var indexOfChild = new Map(); // a body child -> the index of its piece in `sent`

  function noteChanges(records) {
    var body = document.body;
    for (var k = 0; k < records.length && !wholeChanged; k++) {
      var target = records[k].target;
      if (!body) { wholeChanged = true; break; }
      if (target === body) {
        if (records[k].type === 'childList') childrenChanged = true;
        else wholeChanged = true;
        continue;
      }
      // Up to the body's child that holds the target. A target no longer in the document went out with
      // an ancestor, whose removal has a record of its own.
      for (var node = target; node; node = node.parentNode) {
        var parent = node.parentNode;
        if (parent === body) { changedChildren.add(node); break; }
        if (node === document || parent === document) { wholeChanged = true; break; }
      }
    }
  }

  function piece(node, text) { return {node: node, text: text, bytes: utf8Length(text, 0, text.length)}; }

  function markupOf(node) {
    if (node.nodeType === 1) return node.outerHTML;
    scratch.appendChild(node.cloneNode(false));
    var text = scratch.innerHTML;
    scratch.textContent = '';
    return text;
  }

  // An element's start tag as its markup has it, or null.
  function startTagOf(element) {
    var shell = element.cloneNode(false).outerHTML, end = '</' + element.localName + '>';
    return shell.endsWith(end) ? shell.substring(0, shell.length - end.length) : null;
  }

  // The document as pieces now, reusing the pieces of `sent` that did not change.
  function currentPieces() {
    var root = document.documentElement, body = document.body;
    var bodyStart = body && root && body.parentNode === root ? startTagOf(body) : null;
    var rootStart = bodyStart !== null ? startTagOf(root) : null;
    if (rootStart === null || isEmptyDocument()) return [piece(null, serialize())];
    var old = sent && sent.length >= 2 && sent.body === body ? sent : null;
    var pieces, i, child;
    if (!old || wholeChanged) {
      var head = (document.doctype ? new XMLSerializer().serializeToString(document.doctype) : '') + rootStart;
      for (child = root.firstChild; child !== body; child = child.nextSibling) head += markupOf(child);
      var tail = '</' + body.localName + '>';
      for (child = body.nextSibling; child; child = child.nextSibling) tail += markupOf(child);
      tail += '</' + root.localName + '>';
      pieces = [old && old[0].text === head + bodyStart ? old[0] : piece(null, head + bodyStart)];
      for (child = body.firstChild; child; child = child.nextSibling) {
        var text = markupOf(child), at = old ? indexOfChild.get(child) : undefined;
        pieces.push(at !== undefined && old[at].text === text ? old[at] : piece(child, text));
      }
      pieces.push(old && old[old.length - 1].text === tail ? old[old.length - 1] : piece(null, tail));
    } else if (childrenChanged) {
      pieces = [old[0]];
      for (child = body.firstChild; child; child = child.nextSibling) {
        at = indexOfChild.get(child);
        pieces.push(at === undefined || changedChildren.has(child) ? piece(child, markupOf(child)) : old[at]);
      }
      pieces.push(old[old.length - 1]);
    } else {
      pieces = old.slice();
      changedChildren.forEach(function (node) {
        var at = indexOfChild.get(node);
        if (at !== undefined && node.parentNode === body) pieces[at] = piece(node, markupOf(node));
      });
    }
    pieces.body = body;
    if (pieces !== old && (!old || wholeChanged || childrenChanged)) {
      indexOfChild = new Map();
      for (i = 1; i < pieces.length - 1; i++) indexOfChild.set(pieces[i].node, i);
    }
    return pieces;
  }

  function textOf(pieces, from, to) {
    var parts = [];
    for (var i = from; i < to; i++) parts.push(pieces[i].text);
    return parts.join('');
  }
  function bytesOf(pieces, from, to) {
    var n = 0;
    for (var i = from; i < to; i++) n += pieces[i].bytes;
    return n;
  }

  function read(since, baseId, baseBytes, keysSent) {
    if (keysSeen < keysSent) return keysSeen;
    whole();
    var pending = observer.takeRecords();
    if (pending.length) {
      noteChanges(pending);
      generation++;
    }
    reported = false;
    if (since >= 0 && since === generation) return null;
    var now = currentPieces();
    var total = bytesOf(now, 0, now.length);
    var answer;
    if (sent !== null && baseId === sentId && baseBytes === sentBytes) {
      var n = Math.min(sent.length, now.length), p = 0, s = 0;
      while (p < n && sent[p] === now[p]) p++;
      while (s < n - p && sent[sent.length - 1 - s] === now[now.length - 1 - s]) s++;
      answer = [generation, sentId + 1, baseId, bytesOf(now, 0, p), bytesOf(sent, p, sent.length - s),
                textOf(now, p, now.length - s), total];
    } else {
      answer = [generation, sentId + 1, 0, 0, 0, textOf(now, 0, now.length), total];
    }
    sentId++;
    sent = now;
    sentBytes = total;
    wholeChanged = childrenChanged = false;
    changedChildren.clear();
    return answer;
  }

  // --- The page's own style sheets, kept on the document object and never in its markup, so that
  // nothing of them is read back with the document.

  // Space above the document for what stands over the top of the control.
  var insetSheet = new CSSStyleSheet();
  // A long document is laid out a screen at a time: each block at the top of the body is laid out when
  // it comes near the window (until then it stands in with its last known height). Laying out tens of
  // thousands of paragraphs at once takes seconds; short documents keep the plain layout.
  var longSheet = new CSSStyleSheet();
  longSheet.replaceSync('body > * { content-visibility: auto; contain-intrinsic-size: auto 20px; }');
  var LONG_DOCUMENT_BLOCKS = 2000;
  var isLong = false;

  function becomesLong(blocks) {
    if (isLong === blocks >= LONG_DOCUMENT_BLOCKS) return;
    isLong = !isLong;
    applySheets();
  }

  function applySheets() {
    document.adoptedStyleSheets = isLong ? [insetSheet, longSheet] : [insetSheet];
  }

  // --- The document

  function setDocument(last) {
    staged.push(last);
    var html = staged.join('');
    staged = [];
    var parsed = new DOMParser().parseFromString(html, 'text/html');
    if (firstScreen) {
      var shown = firstScreen;
      firstScreen = null;
      takeTheRest(shown, parsed);
    } else {
      replaceDocument(parsed);
    }
    return true;
  }

  function replaceDocument(parsed) {
    rest = null;
    // The pieces of the old document go now (the next read sends the whole text): they would keep its
    // nodes alive for the engine's collector to go through.
    sent = null;
    indexOfChild = new Map();
    changedChildren.clear();
    // The old document goes without a selection in it and before the sheets change, and the new one
    // gets its caret in its first text: each of the others makes the engine lay out the whole of a long
    // document at once, for seconds.
    window.getSelection().removeAllRanges();
    var root = document.adoptNode(parsed.documentElement);
    document.replaceChild(root, document.documentElement);
    if (document.doctype) document.removeChild(document.doctype);
    if (parsed.doctype) document.insertBefore(document.adoptNode(parsed.doctype), document.documentElement);
    isLong = !!document.body && document.body.childElementCount >= LONG_DOCUMENT_BLOCKS;
    applySheets();
    window.scrollTo(0, 0);
    // The caret goes to the start now when the page has the focus, else when it gets it.
    if (document.hasFocus()) caretAtStart();
  }

  // --- A long document, its first screen first
  //
  // Parsing and laying out megabytes takes the engine seconds. The host sends such a document's start
  // with showFirst() and the rest after it (stage(), setDocument()). The start is parsed on its own and
  // its body's blocks are shown at once, all but the last (it may be cut short). Once the whole text is
  // there it is parsed; when the blocks shown are the whole document's first blocks, the rest is added
  // behind them a few hundred blocks a frame, else the whole document replaces the start. Everything
  // that reads or changes the document (every function of the host, a key, a click, a paste) first adds
  // all that is still to come, so nothing acts on half a document.

  var firstScreen = null;  // the start is shown and the rest of the text is still on its way
  var rest = null;         // the blocks still to be added behind those shown (a fragment), or null
  var BLOCKS_A_FRAME = 400;

  function showFirst(start) {
    staged = [start];
    var parsed = new DOMParser().parseFromString(start, 'text/html');
    if (parsed.body && parsed.body.lastChild) parsed.body.removeChild(parsed.body.lastChild);
    replaceDocument(parsed);
    firstScreen = {touched: false};
    return true;
  }

  function sameShell(a, b) { return !!a && !!b && a.cloneNode(false).isEqualNode(b.cloneNode(false)); }

  function takeTheRest(shown, parsed) {
    var body = document.body, full = parsed.body;
    var fits = !!body && !!full && body.parentNode === document.documentElement &&
               sameShell(document.documentElement, parsed.documentElement) && sameShell(body, full) &&
               !!document.head && !!parsed.head && document.head.isEqualNode(parsed.head) &&
               (document.doctype ? document.doctype.isEqualNode(parsed.doctype) : !parsed.doctype) &&
               full.childNodes.length >= body.childNodes.length;
    // What the user changed in the blocks shown stays; else they must be exactly the document's.
    for (var i = 0; fits && !shown.touched && i < body.childNodes.length; i++) {
      fits = body.childNodes[i].isEqualNode(full.childNodes[i]);
    }
    if (!fits) {
      replaceDocument(parsed);
      return;
    }
    var range = parsed.createRange();
    range.setStart(full, body.childNodes.length);
    range.setEnd(full, full.childNodes.length);
    rest = document.adoptNode(range.extractContents());
    isLong = body.childElementCount + rest.childElementCount >= LONG_DOCUMENT_BLOCKS;
    applySheets();
    window.requestAnimationFrame(addSomeOfTheRest);
  }

  function addSomeOfTheRest() {
    if (!rest) return;
    var some = document.createDocumentFragment();
    for (var n = 0; n < BLOCKS_A_FRAME && rest.firstChild; n++) some.appendChild(rest.firstChild);
    var done = !rest.firstChild;
    if (done) rest = null;
    document.body.appendChild(some);
    if (!done) window.requestAnimationFrame(addSomeOfTheRest);
  }

  // Adds at once whatever of the document is still to come; a key or a click that comes before the
  // whole text is there acts on the blocks shown, and those stay as it left them.
  function whole() {
    if (firstScreen) {
      firstScreen.touched = true;
      return;
    }
    if (rest) {
      var all = rest;
      rest = null;
      document.body.appendChild(all);
    }
  }
  ['keydown', 'mousedown', 'beforeinput', 'compositionstart', 'paste', 'drop', 'cut', 'copy'].forEach(function (type) {
    window.addEventListener(type, whole, true);
  });

  function caretAtStart() {
    var body = document.body;
    if (!body) return;
    var first = document.createTreeWalker(body, NodeFilter.SHOW_TEXT).nextNode();
    window.getSelection().collapse(first || body, 0);
  }

  function caretInto(node) {
    var sel = window.getSelection();
    var range = document.createRange();
    range.selectNodeContents(node);
    range.collapse(true);
    sel.removeAllRanges();
    sel.addRange(range);
  }

  function closest(node, test) {
    while (node && node !== document) {
      if (node.nodeType === 1 && test(node)) return node;
      node = node.parentNode;
    }
    return null;
  }

  var BLOCK = /^(P|DIV|UL|OL|LI|TABLE|H[1-6]|BLOCKQUOTE|PRE|HR|BR|CENTER|DL|ADDRESS)$/;
  function isInline(node) { return !!node && (node.nodeType === 3 || (node.nodeType === 1 && !BLOCK.test(node.nodeName))); }

  function isBlank(element) {
    if (element.querySelector('img,table,iframe,embed,object,video,audio,input,select,textarea,hr')) return false;
    return element.textContent.replace(/[\s\u00a0]/g, '') === '';
  }

  // insertUnorderedList on a paragraph nests the list inside it (<p><ul>..</ul></p>), which a reload
  // does not keep: the list is moved out, splitting the paragraph around it.
  function liftListsOutOfParagraphs() {
    var lists = document.querySelectorAll('p > ul, p > ol');
    if (!lists.length) return;
    var sel = window.getSelection();
    var a = sel.anchorNode, ao = sel.anchorOffset, f = sel.focusNode, fo = sel.focusOffset;
    Array.prototype.forEach.call(lists, function (list) {
      var p = list.parentNode;
      if (!p || p.nodeName !== 'P') return;
      var after = p.cloneNode(false);
      while (list.nextSibling) after.appendChild(list.nextSibling);
      p.parentNode.insertBefore(list, p.nextSibling);
      if (after.childNodes.length && !isBlank(after)) list.parentNode.insertBefore(after, list.nextSibling);
      if (!p.childNodes.length || isBlank(p)) p.parentNode.removeChild(p);
    });
    if (a && f && document.contains(a) && document.contains(f)) {
      try { sel.setBaseAndExtent(a, ao, f, fo); } catch (e) { /* the caret stays where it fell */ }
    }
  }

  function linkAtCaret() {
    var sel = window.getSelection();
    if (!sel.rangeCount) return null;
    return closest(sel.anchorNode, function (e) { return e.nodeName === 'A' && e.hasAttribute('href'); });
  }

  // A caret inside a link stands for the whole link.
  function selectLinkAtCaret() {
    var sel = window.getSelection();
    var link = linkAtCaret();
    if (!sel.isCollapsed || !link) return;
    var range = document.createRange();
    range.selectNodeContents(link);
    sel.removeAllRanges();
    sel.addRange(range);
  }

  // --- Pasting
  //
  // The engine's own paste of a large clipboard takes minutes (it matches the style of every node
  // pasted, one at a time). A paste over OWN_PASTE_FROM characters is put into the document here
  // instead, in one go: plain text as paragraphs like the one at the caret (or lines, where the caret
  // is in a list, a table or the like), HTML as its body's content. Such a paste is not undone by
  // Ctrl+Z. A paste over the host's limit is refused here and reported to the host (PASTE_REFUSED).

  var PASTE_REFUSED = '\u0001diary-editor:paste-refused:';
  var OWN_PASTE_FROM = 16 * 1024;
  var pasteLimit = 0;  // UTF-16 units; 0: no limit

  window.addEventListener('paste', function (e) {
    if (!editable() || !e.clipboardData) return;
    var html = e.clipboardData.getData('text/html');
    var text = html ? '' : e.clipboardData.getData('text/plain');
    var size = html ? html.length : text.length;
    if (pasteLimit > 0 && size > pasteLimit) {
      e.preventDefault();
      console.info(PASTE_REFUSED + size);
      return;
    }
    if (size < OWN_PASTE_FROM) return;
    e.preventDefault();
    pasteLarge(html ? fragmentOfHtml(html) : null, text);
  }, true);

  function fragmentOfHtml(html) {
    var parsed = new DOMParser().parseFromString(html, 'text/html');
    if (!parsed.body) return document.createDocumentFragment();
    Array.prototype.forEach.call(parsed.body.querySelectorAll('script,style,meta,link,title,base,template'),
                                 function (e) { e.remove(); });
    var range = parsed.createRange();
    range.selectNodeContents(parsed.body);
    return document.adoptNode(range.extractContents());
  }

  // A line of pasted text as a text node: blanks that would collapse kept as no-break spaces.
  function lineNode(line) {
    if (line.indexOf('\t') >= 0 || line.indexOf('  ') >= 0 || line[0] === ' ' || line[line.length - 1] === ' ') {
      line = line.replace(/\t/g, '    ').replace(/  /g, ' \u00a0').replace(/^ /, '\u00a0').replace(/ $/, '\u00a0');
    }
    return document.createTextNode(line);
  }

  function shallowCopy(block) {
    var copy = block.cloneNode(false);
    copy.removeAttribute('id');
    return copy;
  }

  var SPLITTABLE = /^(P|DIV|H[1-6]|BLOCKQUOTE|PRE|ADDRESS|CENTER)$/;

  function pasteLarge(fragment, text) {
    var sel = window.getSelection();
    if (!sel.rangeCount) caretAtStart();
    if (!sel.rangeCount || !document.body) return;
    var range = sel.getRangeAt(0);
    range.deleteContents();
    var body = document.body, lines = fragment ? null : text.split(/\r\n|\r|\n/);
    // The body's block that holds the caret, when only inline markup stands between the two.
    var block = range.startContainer;
    while (block && block.parentNode !== body && (block.nodeType !== 1 || !BLOCK.test(block.nodeName))) {
      block = block.parentNode;
    }
    if (block && (block.parentNode !== body || block.nodeType !== 1 || !SPLITTABLE.test(block.nodeName))) block = null;
    var caret = null, caretOffset = 0;
    var hasBlocks = fragment ? Array.prototype.some.call(fragment.childNodes, function (n) { return !isInline(n); })
                             : lines.length > 1;
    if (!block || !hasBlocks) {
      // At the caret as it is: the text's lines with line breaks between.
      var inline = fragment;
      if (!inline) {
        inline = document.createDocumentFragment();
        lines.forEach(function (line, i) {
          if (i) inline.appendChild(document.createElement('br'));
          if (line) inline.appendChild(lineNode(line));
        });
      }
      var end = inline.lastChild;
      sel.removeAllRanges();
      range.insertNode(inline);
      if (end) sel.collapse(end.parentNode, Array.prototype.indexOf.call(end.parentNode.childNodes, end) + 1);
    } else {
      // The block splits at the caret; the paste goes between its halves.
      var tail = document.createRange();
      tail.setStart(range.startContainer, range.startOffset);
      tail.setEnd(block, block.childNodes.length);
      var after = shallowCopy(block);
      after.appendChild(tail.extractContents());
      var between = document.createDocumentFragment(), ahead = document.createDocumentFragment();
      if (fragment) {
        while (fragment.firstChild && isInline(fragment.firstChild)) block.appendChild(fragment.firstChild);
        while (fragment.lastChild && isInline(fragment.lastChild)) ahead.insertBefore(fragment.lastChild, ahead.firstChild);
        between = fragment;
      } else {
        if (lines[0]) block.appendChild(lineNode(lines[0]));
        var model = shallowCopy(block);
        for (var i = 1; i < lines.length - 1; i++) {
          var paragraph = model.cloneNode(false);
          paragraph.appendChild(lines[i] ? lineNode(lines[i]) : document.createElement('br'));
          between.appendChild(paragraph);
        }
        if (lines[lines.length - 1]) ahead.appendChild(lineNode(lines[lines.length - 1]));
      }
      caretOffset = ahead.childNodes.length;
      after.insertBefore(ahead, after.firstChild);
      var last = between.lastChild;
      // Without a selection in the document, and with the long document's layout in place first: else
      // the engine lays out the whole document, for seconds.
      sel.removeAllRanges();
      becomesLong(body.childElementCount + between.childElementCount);
      body.insertBefore(between, block.nextSibling);
      if (!block.childNodes.length) block.appendChild(document.createElement('br'));
      if (isBlank(after) && !after.querySelector('br') && !caretOffset) {
        caret = last || block;
        caretOffset = caret.childNodes.length;
      } else {
        if (!after.childNodes.length) after.appendChild(document.createElement('br'));
        body.insertBefore(after, (last || block).nextSibling);
        caret = after;
      }
      sel.collapse(caret, caretOffset);
    }
    becomesLong(body.childElementCount);
    var shown = sel.focusNode && (sel.focusNode.nodeType === 1 ? sel.focusNode : sel.focusNode.parentNode);
    if (shown && shown.scrollIntoView) shown.scrollIntoView({block: 'nearest'});
  }

  // --- Tables

  function isCell(e) { return e.nodeName === 'TD' || e.nodeName === 'TH'; }

  function grid(table) {
    var rows = Array.prototype.slice.call(table.rows);
    var cells = rows.map(function () { return []; });
    var place = new Map();
    var width = 0;
    rows.forEach(function (row, r) {
      var c = 0;
      Array.prototype.forEach.call(row.cells, function (cell) {
        while (cells[r][c]) c++;
        var height = Math.min(Math.max(1, cell.rowSpan || 1), rows.length - r);
        var span = Math.max(1, cell.colSpan || 1);
        for (var i = 0; i < height; i++) for (var j = 0; j < span; j++) cells[r + i][c + j] = cell;
        place.set(cell, {row: r, col: c, rows: height, cols: span});
        c += span;
        width = Math.max(width, c);
      });
    });
    return {table: table, rows: rows, cells: cells, place: place, width: width};
  }

  function setSpan(cell, name, n) {
    var attribute = name === 'rowSpan' ? 'rowspan' : 'colspan';
    if (n <= 1) cell.removeAttribute(attribute); else cell[name] = n;
  }

  function newCell(model) {
    var cell = document.createElement(model ? model.nodeName.toLowerCase() : 'td');
    if (model) {
      Array.prototype.forEach.call(model.attributes, function (a) {
        if (a.name !== 'rowspan' && a.name !== 'colspan' && a.name !== 'id') cell.setAttribute(a.name, a.value);
      });
    }
    cell.appendChild(document.createElement('br'));
    return cell;
  }

  // The cells the selection covers: the rectangle from the anchor's cell to the focus's cell, grown
  // until no cell sticks out of it.
  function selectedCells() {
    var sel = window.getSelection();
    if (!sel.rangeCount) return null;
    var first = closest(sel.anchorNode, isCell), last = closest(sel.focusNode, isCell);
    if (!first) first = last;
    if (!last) last = first;
    if (!first) return null;
    var table = closest(first.parentNode, function (e) { return e.nodeName === 'TABLE'; });
    if (!table) return null;
    if (closest(last.parentNode, function (e) { return e.nodeName === 'TABLE'; }) !== table) last = first;
    var g = grid(table);
    var a = g.place.get(first), b = g.place.get(last);
    if (!a || !b) return null;
    var r0 = Math.min(a.row, b.row), c0 = Math.min(a.col, b.col);
    var r1 = Math.max(a.row + a.rows, b.row + b.rows) - 1, c1 = Math.max(a.col + a.cols, b.col + b.cols) - 1;
    for (var grown = true; grown;) {
      grown = false;
      for (var r = r0; r <= r1; r++) {
        for (var c = c0; c <= c1; c++) {
          var cell = g.cells[r][c];
          if (!cell) continue;
          var p = g.place.get(cell);
          if (p.row < r0) { r0 = p.row; grown = true; }
          if (p.col < c0) { c0 = p.col; grown = true; }
          if (p.row + p.rows - 1 > r1) { r1 = p.row + p.rows - 1; grown = true; }
          if (p.col + p.cols - 1 > c1) { c1 = p.col + p.cols - 1; grown = true; }
        }
      }
    }
    return {grid: g, cell: first, r0: r0, r1: r1, c0: c0, c1: c1};
  }

  // The first cell of the row whose column is at or right of `col`, or null.
  function cellFromColumn(g, row, col) {
    for (var i = 0; i < row.cells.length; i++) {
      if (g.place.get(row.cells[i]).col >= col) return row.cells[i];
    }
    return null;
  }

  // A new row above the selection's first row.
  function insertRow(s) {
    var g = s.grid, r0 = s.r0, tr = document.createElement('tr');
    var grown = new Set(), first = null;
    for (var c = 0; c < g.width;) {
      var cell = g.cells[r0][c];
      if (!cell) { tr.appendChild(newCell(s.cell)); c++; continue; }
      var p = g.place.get(cell);
      if (p.row < r0) {
        if (!grown.has(cell)) { setSpan(cell, 'rowSpan', p.rows + 1); grown.add(cell); }
      } else {
        var added = newCell(cell);
        setSpan(added, 'colSpan', p.cols);
        tr.appendChild(added);
        if (!first) first = added;
      }
      c = p.col + p.cols;
    }
    g.rows[r0].parentNode.insertBefore(tr, g.rows[r0]);
    caretInto(first || tr.cells[0] || s.cell);
  }

  // A new column left of the selection's first column.
  function insertColumn(s) {
    var g = s.grid, c0 = s.c0, grown = new Set(), mine = null;
    g.rows.forEach(function (row, r) {
      var cell = g.cells[r][c0];
      if (!cell) return;
      var p = g.place.get(cell);
      if (p.col < c0) {
        if (!grown.has(cell)) { setSpan(cell, 'colSpan', p.cols + 1); grown.add(cell); }
        return;
      }
      var added = newCell(cell);
      row.insertBefore(added, cellFromColumn(g, row, c0));
      if (r === s.r0) mine = added;
    });
    caretInto(mine || s.cell);
  }

  function removeTable(table) {
    var parent = table.parentNode, next = table.nextSibling;
    parent.removeChild(table);
    var sel = window.getSelection();
    var range = document.createRange();
    range.setStart(parent, next ? Array.prototype.indexOf.call(parent.childNodes, next) : parent.childNodes.length);
    range.collapse(true);
    sel.removeAllRanges();
    sel.addRange(range);
  }

  function deleteRows(s) {
    var table = s.grid.table;
    for (var r = s.r1; r >= s.r0; r--) {
      var g = grid(table), row = g.rows[r], seen = new Set();
      for (var c = 0; c < g.width; c++) {
        var cell = g.cells[r][c];
        if (!cell || seen.has(cell)) continue;
        seen.add(cell);
        var p = g.place.get(cell);
        if (p.row < r) {
          setSpan(cell, 'rowSpan', p.rows - 1);
        } else if (p.rows > 1) {
          // It starts in the row that goes and reaches below: it moves down into the next row.
          var next = g.rows[r + 1];
          setSpan(cell, 'rowSpan', p.rows - 1);
          next.insertBefore(cell, cellFromColumn(g, next, p.col + 1));
        }
      }
      row.parentNode.removeChild(row);
    }
    if (!table.querySelector('td,th')) { removeTable(table); return; }
    var after = grid(table);
    var r0 = Math.min(s.r0, after.rows.length - 1);
    caretInto(after.cells[r0][Math.min(s.c0, after.cells[r0].length - 1)] || table.querySelector('td,th'));
  }

  function deleteColumns(s) {
    var table = s.grid.table;
    for (var c = s.c1; c >= s.c0; c--) {
      var g = grid(table), seen = new Set();
      for (var r = 0; r < g.rows.length; r++) {
        var cell = g.cells[r][c];
        if (!cell || seen.has(cell)) continue;
        seen.add(cell);
        var p = g.place.get(cell);
        if (p.cols > 1) setSpan(cell, 'colSpan', p.cols - 1); else cell.parentNode.removeChild(cell);
      }
    }
    if (!table.querySelector('td,th')) { removeTable(table); return; }
    var after = grid(table);
    var row = after.cells[Math.min(s.r0, after.rows.length - 1)] || [];
    caretInto(row[Math.min(s.c0, row.length - 1)] || table.querySelector('td,th'));
  }

  // The selection's first cell becomes two side by side: a cell over several columns gives up its last
  // one; a cell of one column gets a neighbour, and the column widens in the other rows to keep the
  // table's grid.
  function splitCell(s) {
    var g = s.grid, cell = s.cell, p = g.place.get(cell);
    var added = newCell(cell);
    setSpan(added, 'rowSpan', p.rows);
    if (p.cols > 1) {
      setSpan(cell, 'colSpan', p.cols - 1);
    } else {
      var seen = new Set([cell]);
      for (var r = 0; r < g.rows.length; r++) {
        var other = g.cells[r][p.col];
        if (!other || seen.has(other)) continue;
        seen.add(other);
        setSpan(other, 'colSpan', g.place.get(other).cols + 1);
      }
    }
    cell.parentNode.insertBefore(added, cell.nextSibling);
    caretInto(added);
  }

  // The selected cells become one, the first of them, spanning their rectangle; the others' content
  // follows its own.
  function mergeCells(s) {
    var g = s.grid, target = g.cells[s.r0][s.c0], others = [];
    for (var r = s.r0; r <= s.r1; r++) {
      for (var c = s.c0; c <= s.c1; c++) {
        var cell = g.cells[r][c];
        if (cell && cell !== target && others.indexOf(cell) < 0) others.push(cell);
      }
    }
    if (!target || !others.length) return;
    var targetBlank = isBlank(target);
    others.forEach(function (cell) {
      if (!isBlank(cell)) {
        if (targetBlank) {
          while (target.firstChild) target.removeChild(target.firstChild);
          targetBlank = false;
        } else if (isInline(target.lastChild) && isInline(cell.firstChild)) {
          target.appendChild(document.createElement('br'));  // each cell's text on a line of its own
        }
        while (cell.firstChild) target.appendChild(cell.firstChild);
      }
      cell.parentNode.removeChild(cell);
    });
    setSpan(target, 'rowSpan', s.r1 - s.r0 + 1);
    setSpan(target, 'colSpan', s.c1 - s.c0 + 1);
    caretInto(target);
  }

  var tableOperations = {
    insertRow: insertRow, insertColumn: insertColumn, deleteRows: deleteRows, deleteColumns: deleteColumns,
    splitCell: splitCell, mergeCells: mergeCells
  };

  var api = {
    start: function (firstGeneration, browse, topInset, largestPaste) {
      generation = firstGeneration;
      pasteLimit = largestPaste || 0;
      reported = false;
      sent = null;
      wholeChanged = true;
      insetSheet.replaceSync(topInset > 0 ? 'html { padding-top: ' + topInset + 'px !important; }' : '');
      applySheets();
      document.designMode = browse ? 'off' : 'on';
      if (!watching) {
        observer.observe(document, {subtree: true, childList: true, characterData: true, attributes: true});
        watching = true;
      }
      return true;
    },
    setBrowse: function (browse) { document.designMode = browse ? 'off' : 'on'; return true; },
    read: read,
    stage: function (part) { staged.push(part); return true; },
    showFirst: showFirst,
    setDocument: setDocument,
    command: function (name, value) {
      if (!editable() && name !== 'selectAll' && name !== 'copy') return false;
      return document.execCommand(name, false, value);
    },
    insertList: function () {
      if (!editable()) return false;
      var done = document.execCommand('insertUnorderedList', false, null);
      liftListsOutOfParagraphs();
      return done;
    },
    unlink: function () {
      if (!editable()) return false;
      selectLinkAtCaret();
      return document.execCommand('unlink', false, null);
    },
    linkAtCaret: function () {
      var link = linkAtCaret();
      return link ? link.getAttribute('href') : null;
    },
    createLink: function (url) {
      if (!editable()) return false;
      selectLinkAtCaret();
      return document.execCommand('createLink', false, url);
    },
    insertImage: function (url) {
      if (!editable()) return false;
      return document.execCommand('insertImage', false, url);
    },
    insertHtml: function (html) {
      if (!editable()) return false;
      return document.execCommand('insertHTML', false, html);
    },
    find: function (text, matchCase, backwards) {
      if (!text) return false;
      return window.find(text, matchCase, backwards, true, false, false, false);
    },
    table: function (operation) {
      if (!editable()) return false;
      var s = selectedCells();
      if (!s) return false;
      tableOperations[operation](s);
      return true;
    }
  };
  // Each of the others acts on the whole document: what is still to come of it is added first.
  Object.keys(api).forEach(function (name) {
    if (name === 'stage' || name === 'showFirst' || name === 'setDocument') return;
    var run = api[name];
    api[name] = function () {
      whole();
      return run.apply(null, arguments);
    };
  });
  window.__diaryEditor = api;
})();
)js";
}

}  // namespace platform
