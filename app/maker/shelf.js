// The maker's shelf of tunes and looks, a part of the page of its own: the tunes offered by name as
// radio buttons (name="tune"), each with a button that plays it in the page before it is chosen,
// and the standard looks (card A, card B) shown as small pictures of their snowflakes and banner.
// The build writes this file into the maker's page; the page starts it with what it needs of the
// program (which runs in a worker, so that each of these but choose answers with a promise) and
// of the card being made:
//   snowcardShelf.start({
//     file(path)           the bytes of a file the maker carries (the tunes, the looks' pictures)
//     choose(path)         puts that tune into the card, or null for the carol
//     listen(path)         opens a tune for listening; false when it cannot be played
//     listen_read(frames)  its next frames, as 16-bit stereo at 44100 Hz (an Int16Array; empty at its end)
//   })
// A test may set window.snowcardListenTap(bytes) to receive each block the page plays.
var snowcardShelf = (function () {
  var shelf = { playing: null };
  var rate = 44100, block = rate / 2, ahead = 1.5;
  var tunes = [
    ['carol', '/common/music.mod', 'Jingle Bells', 'the card\u2019s own carol'],
    ['silent_night', '/tunes/silent_night.mod', 'Silent Night', ''],
    ['deck_the_halls', '/tunes/deck_the_halls.mod', 'Deck the Halls', ''],
    ['o_christmas_tree', '/tunes/o_christmas_tree.mod', 'O Christmas Tree', ''],
    ['we_wish_you', '/tunes/we_wish_you.mod', 'We Wish You a Merry Christmas', ''],
    ['auld_lang_syne', '/tunes/auld_lang_syne.mod', 'Auld Lang Syne', 'for the new year']
  ];
  var host, audio, timer = null, next = 0, sources = [];
  var listening = 0;  // counts each listening, so that a block asked for before Stop is dropped

  function element(tag, attributes, text) {
    var e = document.createElement(tag);
    Object.keys(attributes || {}).forEach(function (k) { e.setAttribute(k, attributes[k]); });
    if (text) e.textContent = text;
    return e;
  }

  function stop() {
    listening++;
    if (timer !== null) clearTimeout(timer);
    timer = null;
    sources.forEach(function (s) { try { s.stop(); } catch (e) { /* already ended */ } });
    sources = [];
    shelf.playing = null;
    document.querySelectorAll('#tune-shelf button.listen').forEach(function (b) {
      b.textContent = 'Listen';
      b.setAttribute('aria-pressed', 'false');
    });
  }

  // Blocks rendered by the program, one at a time, and queued a little ahead of the audio clock.
  function pump() {
    timer = null;
    if (next >= audio.currentTime + ahead) { timer = setTimeout(pump, 250); return; }
    var mine = listening;
    host.listen_read(block).then(function (pcm) {
      if (mine !== listening) return;
      if (!pcm.length) {
        var done = shelf.playing;
        timer = setTimeout(function () { if (shelf.playing === done) stop(); }, (next - audio.currentTime) * 1000);
        return;
      }
      if (window.snowcardListenTap) window.snowcardListenTap(new Uint8Array(pcm.buffer.slice(0)));
      var frames = pcm.length / 2, buffer = audio.createBuffer(2, frames, rate);
      var left = buffer.getChannelData(0), right = buffer.getChannelData(1);
      for (var i = 0; i < frames; i++) {
        left[i] = pcm[2 * i] / 32768;
        right[i] = pcm[2 * i + 1] / 32768;
      }
      var source = audio.createBufferSource();
      source.buffer = buffer;
      source.connect(audio.destination);
      source.start(next);
      sources.push(source);
      source.onended = function () {
        var at = sources.indexOf(this);
        if (at >= 0) sources.splice(at, 1);
      };
      next += frames / rate;
      pump();
    }, function () { if (mine === listening) stop(); });
  }

  function listen(tune, button) {
    var was = shelf.playing;
    stop();
    if (was === tune[0]) return;
    if (!audio) {
      var Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) { button.textContent = 'No sound here'; button.disabled = true; return; }
      audio = new Context();
    }
    if (audio.resume) audio.resume();
    shelf.playing = tune[0];
    button.textContent = 'Stop';
    button.setAttribute('aria-pressed', 'true');
    var mine = listening;
    host.listen(tune[1]).then(function (playing) {
      if (mine !== listening) return;
      if (!playing) { stop(); button.textContent = 'Cannot play'; return; }
      next = audio.currentTime + 0.1;
      pump();
    }, function () { if (mine === listening) stop(); });
  }

  function tune_row(tune) {
    var row = element('div', { 'class': 'tune' });
    var label = element('label');
    var radio = element('input', { type: 'radio', name: 'tune', value: tune[0] });
    if (tune[0] === 'carol') radio.checked = true;
    label.appendChild(radio);
    label.appendChild(document.createTextNode(' ' + tune[2]));
    if (tune[3]) label.appendChild(element('small', {}, ', ' + tune[3]));
    radio.addEventListener('change', function () { if (radio.checked) host.choose(tune[0] === 'carol' ? null : tune[1]); });
    var button = element('button', { type: 'button', 'class': 'listen', 'aria-pressed': 'false',
                                      'aria-label': 'Listen to ' + tune[2] }, 'Listen');
    button.addEventListener('click', function () { listen(tune, button); });
    row.appendChild(label);
    row.appendChild(button);
    return row;
  }

  // A look's picture: its banner over the night sky, its five snowflakes below, exact black clear
  // as the card draws it.
  function look_picture(look, label) {
    var canvas = element('canvas', { width: 184, height: 60, 'class': 'look', role: 'img',
                                     'aria-label': 'Card ' + look.toUpperCase() + ': its snowflakes and banner' });
    var context = canvas.getContext('2d');
    context.fillStyle = '#0b1a2e';
    context.fillRect(0, 0, canvas.width, canvas.height);
    label.insertBefore(canvas, label.firstChild.nextSibling);
    var parts = [['banner', 0, 2, 184, 39], ['flakes', 12, 42, 160, 16]];
    parts.forEach(function (part) {
      host.file('/sets/' + look + '/' + part[0] + '.png').then(function (bytes) { draw(part, bytes); }, function () {});
    });
    function draw(part, bytes) {
      var picture = new Image();
      picture.onload = function () {
        var full = element('canvas', { width: picture.width, height: picture.height });
        var c = full.getContext('2d');
        c.drawImage(picture, 0, 0);
        var pixels = c.getImageData(0, 0, full.width, full.height), d = pixels.data;
        for (var i = 0; i < d.length; i += 4) if (d[i] === 0 && d[i + 1] === 0 && d[i + 2] === 0) d[i + 3] = 0;
        c.putImageData(pixels, 0, 0);
        context.drawImage(full, part[1], part[2], part[3], part[4]);
        URL.revokeObjectURL(picture.src);
        shelf.pictures_drawn++;
      };
      picture.src = URL.createObjectURL(new Blob([bytes], { type: 'image/png' }));
    }
  }

  shelf.pictures_drawn = 0;
  shelf.start = function (given) {
    host = given;
    var style = element('style');
    style.textContent =
      '#tune-shelf .tune { display: flex; align-items: center; justify-content: space-between; gap: 0.75rem;' +
      ' max-width: 30rem; border-bottom: 1px solid #22384f; }' +
      '#tune-shelf .tune small { color: #b9c7d6; }' +
      '#tune-shelf button.listen { font-weight: 500; padding: 0.25rem 0.7rem; }' +
      'canvas.look { vertical-align: middle; margin: 0 0.5rem; border-radius: 0.3rem; }';
    document.head.appendChild(style);
    var box = document.getElementById('tune-shelf');
    tunes.forEach(function (tune) { box.appendChild(tune_row(tune)); });
    var own = element('label');
    var radio = element('input', { type: 'radio', name: 'tune', value: 'own' });
    own.appendChild(radio);
    own.appendChild(document.createTextNode(' My own tune: a tracker module (.mod, .xm, .s3m, .it), chosen or dropped below'));
    box.appendChild(own);
    // A file of one's own chosen or dropped is the tune now: the page then picks this one.
    radio.addEventListener('change', function () { if (radio.checked) document.getElementById('music-file').click(); });
    ['a', 'b'].forEach(function (look) {
      var input = document.querySelector('input[name=look][value=' + look + ']');
      if (input) look_picture(look, input.parentNode);
    });
  };
  return shelf;
})();
