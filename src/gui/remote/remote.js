// The console's remote page: log in once with the PIN, then every press goes over one WebSocket
// and the console pushes its state back to every page.
'use strict';
(function () {
  const $ = (id) => document.getElementById(id);
  let ws = null;
  let state = null;
  let retry = 0;

  function send(line) {
    if (ws && ws.readyState === WebSocket.OPEN) ws.send(line);
  }

  function showLogin(text) {
    $('remote').hidden = true;
    $('login').hidden = false;
    $('msg').textContent = text || '';
    $('pin').focus();
  }

  function connect() {
    ws = new WebSocket((location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + '/ws');
    let opened = false;
    ws.onopen = () => { opened = true; };
    ws.onmessage = (e) => {
      retry = 0;
      $('login').hidden = true;
      $('remote').hidden = false;
      $('link').className = 'on';
      state = JSON.parse(e.data);
      render();
    };
    ws.onclose = (e) => {
      $('link').className = '';
      ws = null;
      // The console refuses a page without a session: ask for the PIN; else try again soon.
      if (e.code === 1008 || (!opened && !state)) { showLogin(''); return; }
      setTimeout(connect, Math.min(5000, 250 * 2 ** retry++));
    };
  }

  $('login').addEventListener('submit', async (e) => {
    e.preventDefault();
    $('msg').textContent = '';
    const r = await fetch('login', {
      method: 'POST',
      headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
      body: 'pin=' + encodeURIComponent($('pin').value),
      credentials: 'same-origin',
    });
    const answer = await r.json().catch(() => ({}));
    if (r.ok) { $('pin').value = ''; connect(); return; }
    $('msg').textContent = answer.error || ('refused (' + r.status + ')');
  });

  // Keys act on press, not on release, so a tap is as fast as it can be.
  function press(el, fn) {
    el.addEventListener('pointerdown', (e) => { e.preventDefault(); fn(); });
  }

  function build() {
    for (let b = 1; b <= 5; b++) {
      const el = document.createElement('button');
      el.textContent = 'Bank ' + b;
      el.dataset.bank = b;
      press(el, () => send('bank ' + b));
      $('banks').appendChild(el);
    }
    for (let n = 1; n <= 24; n++) {
      const el = document.createElement('button');
      el.className = 'key';
      el.dataset.n = n;
      el.innerHTML = '<span class="n"></span><span class="t"></span>';
      el.firstChild.textContent = n;
      press(el, () => send('function ' + n));
      $('keys').appendChild(el);
    }
    for (let g = 1; g <= 3; g++) {
      const row = document.createElement('div');
      row.className = 'group';
      row.innerHTML = '<button></button><input type="range" min="0" max="255"><output></output>';
      const [on, fader, value] = row.children;
      on.id = 'group' + g;
      fader.id = 'master' + g;
      press(on, () => send('group ' + g));
      let last = 0, timer = null;
      // At most one master value per 40 ms, and always the last one.
      fader.addEventListener('input', () => {
        value.textContent = fader.value;
        fader.dataset.held = '1';
        const now = Date.now();
        clearTimeout(timer);
        if (now - last >= 40) { last = now; send('master ' + g + ' ' + fader.value); }
        else timer = setTimeout(() => { last = Date.now(); send('master ' + g + ' ' + fader.value); }, 40);
      });
      fader.addEventListener('change', () => { delete fader.dataset.held; });
      $('groups').appendChild(row);
    }
    press($('standby'), () => send('standby'));
    press($('blackout'), () => send('blackout'));
    press($('tap'), () => send('tap'));
    // Fog runs while the key is held. The console stops a fog it no longer hears about, so the press
    // is said again every 300 ms until the key is let go.
    const fog = $('fog');
    let held = null;
    const release = () => { if (held) { clearInterval(held); held = null; send('fog 0'); } };
    fog.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      fog.setPointerCapture(e.pointerId);
      if (held) clearInterval(held);
      held = setInterval(() => send('fog 1'), 300);
      send('fog 1');
    });
    for (const ev of ['pointerup', 'pointercancel', 'lostpointercapture']) fog.addEventListener(ev, release);
    // A key that was disabled while held gets no events of its own: the let-go counts anywhere.
    for (const ev of ['pointerup', 'pointercancel']) window.addEventListener(ev, release);
    window.addEventListener('blur', release);
    document.addEventListener('visibilitychange', () => { if (document.hidden) release(); });
    $('logout').addEventListener('click', async () => {
      release();
      await fetch('logout', { method: 'POST', credentials: 'same-origin' }).catch(() => {});
      state = null;
      if (ws) ws.close();
      showLogin('');
    });
    document.addEventListener('contextmenu', (e) => e.preventDefault());
  }

  function render() {
    const s = state;
    $('tempo').textContent = (s.bpm10 / 10).toFixed(1) + ' BPM';
    for (const el of $('banks').children) el.classList.toggle('on', +el.dataset.bank === s.bank);
    s.keys.forEach((k, i) => {
      const el = $('keys').children[i];
      el.className = 'key ' + k.look;
      el.lastChild.textContent = k.look === 'empty' ? '' : k.name;
    });
    $('standby').classList.toggle('on', s.standby);
    $('blackout').classList.toggle('on', s.blackout);
    s.groups.forEach((g, i) => {
      const on = $('group' + (i + 1));
      on.textContent = 'Group ' + (i + 1) + (g.on ? ' On' : ' Off');
      on.classList.toggle('on', g.on);
      const fader = $('master' + (i + 1));
      if (!fader.dataset.held) { fader.value = g.master; fader.nextElementSibling.textContent = g.master; }
    });
    $('fog').classList.toggle('on', s.fogRunning);
    $('fog').disabled = !s.fogActive;
  }

  build();
  connect();
})();
