// The page around selvorin-orbit and selvorin-plot. This one script runs
// twice: in the page (the form and the views) and in a worker the page makes
// from the script's own text (a Blob address, so that the page needs no
// other file, from file:// too), where the programs run. Before it in the
// script stand the programs' modules, SelvorinOrbit and SelvorinPlot.
'use strict';
(function () {
  // The names of the run's files in the programs' memory, as a user would
  // name them on the command line: the picture carries the report's name.
  var REPORT = 'selvorin.txt';
  var CSV = 'orbit.csv';
  var PICTURE = 'selvorin.svg';
  var INERTIAL = 'selvorin-inertial.svg';

  // ---------------------------------------------------------------- worker

  // One program, a module made afresh: its main with `args`, the `files`
  // (name to bytes) put in its folder first and those of `outputs` read
  // back after. Standard error reaches `onError` byte by byte as well.
  function runProgram(factory, args, files, outputs, onError) {
    var out = [];
    var err = [];
    var module = {
      onStandardOutput: function (b) { out.push(b); },
      onStandardError: function (b) {
        err.push(b);
        if (onError) onError(b);
      },
      print: function () {},
      printErr: function () {},
    };
    return factory(module).then(function (m) {
      // The file-mode mask of a usual user's shell (Emscripten's own, 0777,
      // makes every file a program writes unreadable to the page).
      m._umask(0o022);
      m.FS.mkdir('/run');
      m.FS.chdir('/run');
      Object.keys(files).forEach(function (name) { m.FS.writeFile(name, files[name]); });
      var status = m.callMain(args);
      var read = {};
      outputs.forEach(function (name) {
        try {
          read[name] = m.FS.readFile(name);
        } catch (e) {
          read[name] = null;
        }
      });
      return {status: status, out: new Uint8Array(out), err: new Uint8Array(err), files: read};
    });
  }

  function text(bytes) { return new TextDecoder('utf-8').decode(bytes); }

  // What selvorin-orbit says of itself: its help (the built-in run's
  // numbers), its version, and the systems it knows where it has them.
  function describe() {
    var help, version, systems;
    return runProgram(SelvorinOrbit, ['--help'], {}, [])
      .then(function (r) {
        help = text(r.out);
        return runProgram(SelvorinOrbit, ['--version'], {}, []);
      })
      .then(function (r) {
        version = text(r.out).trim();
        if (help.indexOf('--list-systems') < 0) return null;
        return runProgram(SelvorinOrbit, ['--list-systems'], {}, []);
      })
      .then(function (r) {
        systems = r && r.status === 0 ? text(r.out) : null;
        return runProgram(SelvorinPlot, ['--help'], {}, []);
      })
      .then(function (r) {
        return {kind: 'described', help: help, version: version, systems: systems,
                plotHelp: text(r.out)};
      });
  }

  // selvorin-plot's picture of a report in the rotating frame, with the
  // page's options for it.
  function draw(report, plotArgs) {
    var files = {};
    files[REPORT] = report;
    return runProgram(SelvorinPlot, [REPORT].concat(plotArgs, ['-o', PICTURE]), files, [PICTURE])
      .then(function (p) {
        return {kind: 'drawn', status: p.status, messages: messagesOf(text(p.err)),
                picture: p.files[PICTURE]};
      });
  }

  // The run: selvorin-orbit with the page's argv, then selvorin-plot on its
  // report in both frames. Progress from selvorin-orbit's own progress line
  // ("\rselvorin-orbit: step I of N"), which it writes on a terminal.
  function run(args, plotArgs) {
    var line = [];
    var onError = function (b) {
      if (b !== 13 && b !== 10) {
        line.push(b);
        return;
      }
      var m = /^selvorin-orbit: step (\d+) of (\d+)$/.exec(String.fromCharCode.apply(null, line));
      line = [];
      if (m) postMessage({kind: 'progress', step: Number(m[1]), steps: Number(m[2])});
    };
    var result = {kind: 'ran'};
    var orbitArgs = args.concat(['-o', REPORT, '--csv', CSV]);
    return runProgram(SelvorinOrbit, orbitArgs, {}, [REPORT, CSV], onError)
      .then(function (r) {
        result.status = r.status;
        result.messages = messagesOf(text(r.err));
        result.report = r.files[REPORT];
        result.csv = r.files[CSV];
        // A run refused writes nothing; one that ends early (an impact, a
        // fault) has its report as far as it went, drawn as natively.
        if (!r.files[REPORT]) return null;
        var files = {};
        files[REPORT] = r.files[REPORT];
        return draw(r.files[REPORT], plotArgs).then(function (p) {
          result.plotMessages = p.messages;
          result.picture = p.picture;
          return runProgram(SelvorinPlot, [REPORT, '--frame', 'inertial', '-o', INERTIAL], files, [INERTIAL]);
        }).then(function (p) {
          result.inertial = p.files[INERTIAL];
          messagesOf(text(p.err)).forEach(function (line) {
            if (result.plotMessages.indexOf(line) < 0) result.plotMessages.push(line);
          });
        });
      })
      .then(function () { return result; });
  }

  // Standard error without the progress line and its clearing, line by
  // line; the pointer to --help is for the command line only.
  function messagesOf(err) {
    return err.replace(/\r\x1b\[K/g, '\r')
      .split(/[\r\n]/)
      .filter(function (l) {
        return l !== '' && !/^selvorin-orbit: step \d+ of \d+$/.test(l) && !/^Try '.*--help'\.$/.test(l);
      });
  }

  function workerMain() {
    onmessage = function (event) {
      var ask = event.data;
      var done = ask.kind === 'describe' ? describe()
                 : ask.kind === 'draw'       ? draw(ask.report, ask.plotArgs)
                                             : run(ask.args, ask.plotArgs);
      done.then(function (answer) { postMessage(answer); }, function (e) {
        postMessage({kind: 'failed', message: String(e && e.stack || e)});
      });
    };
  }

  // ------------------------------------------------------------------ page

  // The form's fields, each named as its option (without "--") but for the
  // start's four, which make one option. A field whose option the
  // program's --help does not list stays hidden and is not given; those
  // of one method only (data-method) are given with that method only.
  var FIELDS = ['system', 'mu', 'radii', 'method', 'tol', 'until', 'every-time', 'x', 'y', 'vx', 'vy',
                'step', 'steps', 'every', 'return-after'];
  var START = ['x', 'y', 'vx', 'vy'];
  // The options in the order they are given; each is also the URL's
  // parameter that fills its field(s).
  var OPTIONS = ['system', 'mu', 'radii', 'method', 'tol', 'until', 'every-time', 'start', 'step',
                 'steps', 'every', 'return-after'];
  // The options without a value, each a checkbox (the URL's "name=1").
  var FLAGS = ['csv-step-size'];

  var $ = function (id) { return document.getElementById(id); };
  var worker = null;
  var help = '';  // selvorin-orbit --help
  var plotHelp = '';  // selvorin-plot --help
  var lastReport = null;  // the report of the run shown, for drawing it again
  var defaults = {};  // field to the built-in run's text, from the help
  var startOverride = null;  // a URL's start that is not four numbers, passed as it is
  var fromAddress = [];  // the fields the URL filled, given as it says
  var downloads = [];  // Blob addresses to let go at the next run

  function setState(state) { document.body.setAttribute('data-state', state); }

  // Whether the program's help lists the option.
  function listed(option, text) {
    return new RegExp('^\\s+' + option + '[ =\\n]', 'm').test(text === undefined ? help : text);
  }

  // selvorin-plot's options for the rotating frame's picture: the page's
  // toggles (data-plot-option, given when unchecked) that its help lists.
  function plotOptions() {
    var args = [];
    Array.prototype.forEach.call(document.querySelectorAll('[data-plot-option]'), function (box) {
      if (listed(box.dataset.plotOption, plotHelp) && !box.checked) args.push(box.dataset.plotOption);
    });
    return args;
  }

  // The built-in run's numbers, from the help's "(...)" after each option
  // (on its line or the next); the system by its name there.
  function defaultsFrom(text) {
    var found = {};
    var pattern = /^\s+--([a-z-]+) [A-Z0-9,]+\s+.*?\(([-+0-9.eE]+(?:,[-+0-9.eE]+)*)[),]/;
    var lines = text.split('\n');
    for (var i = 0; i < lines.length; i++) {
      if (!/^\s+--/.test(lines[i])) continue;
      var next = /^\s+--/.test(lines[i + 1] || '') ? '' : (lines[i + 1] || '').trim();
      var m = pattern.exec(lines[i]) || pattern.exec(lines[i] + ' ' + next);
      if (m) found[m[1]] = m[2];
    }
    var system = /^\s+--system NAME[\s\S]*?\(([a-z0-9-]+)\)/m.exec(text);
    var out = {};
    FIELDS.forEach(function (f) { out[f] = found[f] || ''; });
    out.system = system ? system[1] : '';
    out.method = 'rk4';
    var start = (found.start || '').split(',');
    START.forEach(function (f, k) { out[f] = start[k] || ''; });
    return out;
  }

  // What the help says of an option's default: the first "(...)" of its
  // entry (its lines joined), shown in its field while the field is empty.
  function hintsFrom(text) {
    var hints = {};
    var entries = text.split(/\n(?=\s+-)/);
    entries.forEach(function (entry) {
      var m = /^\s+--([a-z-]+)[ =][^(]*\(([^)]*)\)/.exec(entry.replace(/\s*\n\s*/g, ' '));
      if (m) hints[m[1]] = m[2];
    });
    return hints;
  }

  // The systems of --list-systems ("name: A and B, mu ..." and a source line).
  function showSystems(list) {
    var select = $('system');
    select.textContent = '';
    (list || '').split('\n').forEach(function (line) {
      var m = /^([a-z0-9-]+): (.*)$/.exec(line);
      if (!m) return;
      var option = document.createElement('option');
      option.value = m[1];
      option.textContent = m[1] + ' (' + m[2].split(',')[0] + ')';
      option.title = m[2];
      select.appendChild(option);
    });
    // No system: --mu alone, a pair of its own in normalized units.
    var none = document.createElement('option');
    none.value = '';
    none.textContent = 'none: the mass fraction alone, normalized units';
    select.appendChild(none);
  }

  function fill(values) {
    FIELDS.forEach(function (f) {
      if (values[f] !== undefined) $(f).value = values[f];
    });
    showMethod();
  }

  // Whether the help lists every option of an element and those inside it.
  function known(e) {
    var all = Array.prototype.slice.call(e.querySelectorAll('[data-option]'));
    if (e.dataset.option) all.push(e);
    return all.every(function (x) { return listed(x.dataset.option); });
  }

  // The fields the program knows, of the method chosen; the others hidden.
  function showMethod() {
    var method = $('method').value;
    Array.prototype.forEach.call(document.querySelectorAll('.field'), function (e) {
      var other = listed('--method') && e.dataset.method && e.dataset.method !== method;
      e.hidden = !known(e) || Boolean(other);
    });
  }

  // A field's option is given: listed in the help, and of the method chosen.
  // (A field the address filled is given whatever the method, as the
  // command line would be, until the field or the method is changed.)
  function inUse(f) {
    var element = $(f);
    if (!listed(element.dataset.option)) return false;
    var holder = element.closest('[data-method]');
    return !holder || !listed('--method') || holder.dataset.method === $('method').value ||
           fromAddress.indexOf(f) >= 0;
  }

  // The form from the URL: index.html?mu=…&start=X,Y,VX,VY&step=…&steps=…&every=…
  function fillFromAddress(params) {
    FLAGS.forEach(function (f) {
      if (!params.has(f)) return;
      $(f).checked = params.get(f) === '1';
      fromAddress.push(f);
    });
    // As on the command line, a mass fraction or radii without a system
    // are a pair of their own.
    if (!params.has('system') && (params.has('mu') || params.has('radii'))) $('system').value = '';
    OPTIONS.forEach(function (p) {
      if (!params.has(p)) return;
      var value = params.get(p);
      fromAddress.push(p === 'start' ? 'x' : p);
      if (p !== 'start') {
        if (p === 'system' || p === 'method') ensureChoice($(p), value);
        $(p).value = value;
        return;
      }
      var parts = value.split(',');
      if (parts.length === 4) {
        START.forEach(function (f, k) { $(f).value = parts[k]; });
      } else {
        startOverride = value;
      }
    });
    showMethod();
  }

  // A URL's choice the list does not have is kept, for the program to refuse.
  function ensureChoice(select, value) {
    for (var i = 0; i < select.options.length; i++) {
      if (select.options[i].value === value) return;
    }
    var option = document.createElement('option');
    option.value = value;
    option.textContent = value;
    select.appendChild(option);
  }

  function startText() {
    return START.map(function (f) { return $(f).value; }).join(',');
  }

  // The options for selvorin-orbit: each field in use that is not empty and
  // differs from the built-in run's, as --name=value (so that a value may
  // start with '-').
  function options() {
    var args = [];
    OPTIONS.forEach(function (name) {
      if (name === 'start') {
        if (!inUse('x')) return;
        var builtIn = START.map(function (f) { return defaults[f]; }).join(',');
        if (startOverride !== null) {
          args.push('--start=' + startOverride);
        } else if (startText() !== builtIn) {
          args.push('--start=' + startText());
        }
        return;
      }
      var value = $(name).value;
      // The built-in system is said where its mass fraction or radii are
      // given: without it they make a pair of their own.
      var needed = name === 'system' && ($('mu').value !== '' || $('radii').value !== '');
      if (inUse(name) && value !== '' && (value !== defaults[name] || needed)) {
        args.push('--' + name + '=' + value);
      }
    });
    FLAGS.forEach(function (name) {
      if (inUse(name) && $(name).checked) args.push('--' + name);
    });
    return args;
  }

  function shellWord(word) {
    return /^[-A-Za-z0-9_.,=+\/]+$/.test(word) ? word : "'" + word.replace(/'/g, "'\\''") + "'";
  }

  function showCommand() {
    $('command').textContent = ['selvorin-orbit'].concat(options().map(shellWord)).join(' ');
  }

  // The address that runs this again: the page's own, with the options.
  function addressOf(args) {
    var params = new URLSearchParams();
    args.forEach(function (a) {
      var m = /^--([a-z-]+)(?:=(.*))?$/.exec(a);
      if (m) params.set(m[1], m[2] === undefined ? '1' : m[2]);
    });
    params.set('run', '1');
    return location.href.split(/[?#]/)[0] + '?' + params.toString();
  }

  function clearMessages() {
    $('error').textContent = '';
    $('warnings').textContent = '';
    FIELDS.forEach(function (f) { $(f).removeAttribute('aria-invalid'); });
    Array.prototype.forEach.call(document.querySelectorAll('.field-error'), function (p) {
      p.textContent = '';
    });
  }

  // A refused input: the program's message on top and beside the field it
  // names, that field marked and focused.
  function showError(lines) {
    var message = lines.join('\n');
    $('error').textContent = message;
    var m = /^selvorin-orbit: (--[a-z-]+)\b/.exec(message);
    var option = m ? m[1] : null;
    var fields = FIELDS.filter(function (f) { return option && $(f).dataset.option === option; });
    if (option === '--start') {
      var part = /: (X|Y|VX|VY) '/.exec(message);
      if (part) fields = fields.filter(function (f) { return $(f).dataset.part === part[1]; });
    }
    fields.forEach(function (f) { $(f).setAttribute('aria-invalid', 'true'); });
    if (fields.length > 0) {
      var beside = $(option === '--start' ? 'start-error' : fields[0] + '-error');
      beside.textContent = message;
      fields.forEach(function (f) { $(f).setAttribute('aria-describedby', beside.id); });
      $(fields[0]).focus();
    }
    setState('error');
  }

  function clearResults() {
    downloads.forEach(function (u) { URL.revokeObjectURL(u); });
    downloads = [];
    Array.prototype.forEach.call(document.querySelectorAll('#downloads a'), function (a) {
      a.removeAttribute('href');
    });
    pictures = {rotating: null, inertial: null};
    lastReport = null;
    $('results').hidden = true;
    $('report').textContent = '';
    $('picture').textContent = '';
    $('jacobi').textContent = '';
  }

  function blobAddress(bytes, type) {
    var u = URL.createObjectURL(new Blob([bytes], {type: type}));
    downloads.push(u);
    return u;
  }

  var pictures = {rotating: null, inertial: null};

  function showPicture() {
    var svg = $('inertial').checked ? pictures.inertial : pictures.rotating;
    var holder = $('picture');
    holder.textContent = '';
    if (!svg) return;
    var parsed = new DOMParser().parseFromString(text(svg), 'image/svg+xml');
    if (parsed.getElementsByTagName('parsererror').length > 0) return;
    holder.appendChild(document.importNode(parsed.documentElement, true));
  }

  function definitions(pairs) {
    var list = document.createElement('dl');
    pairs.forEach(function (pair) {
      var dt = document.createElement('dt');
      dt.textContent = pair[0];
      var dd = document.createElement('dd');
      dd.textContent = pair[1];
      list.appendChild(dt);
      list.appendChild(dd);
    });
    return list;
  }

  // The Jacobi constant over the run as the report gives it (its lines
  // "name : value" after "Jacobi constant over the run:", every step
  // looked at); none, or nothing, where the report has none.
  function jacobiOfReport(report) {
    var lines = report.split(/\r?\n/);
    var at = lines.indexOf('Jacobi constant over the run:');
    if (at < 0) return null;
    var pairs = [];
    for (var i = at + 1; i < lines.length && lines[i] !== ''; i++) {
      var m = /^(.*?) : (.*)$/.exec(lines[i]);
      if (m) pairs.push([m[1], m[2]]);
    }
    return pairs.length > 0 ? pairs : null;
  }

  // The Jacobi constant over the run: the report's own lines where it has
  // them, else (the built-in run's report keeps its form) from the CSV's
  // column: at the start, at the end, and its largest change from the start
  // over the rows (each a difference of two doubles, exact to the last bit
  // as the CSV's own numbers are; shown in the shortest form that reads
  // back).
  function showJacobi(report, csv) {
    var fromReport = jacobiOfReport(report);
    var note = document.createElement('p');
    note.className = 'hint';
    if (fromReport) {
      note.textContent = 'As the report gives it, over every step.';
      $('jacobi').appendChild(definitions(fromReport));
      $('jacobi').appendChild(note);
      return;
    }
    var rows = csv.split('\n').filter(function (l) { return l !== ''; });
    var column = rows[0].split(',').indexOf('jacobi');
    var values = rows.slice(1).map(function (l) { return l.split(',')[column]; });
    // The CSV's numbers read back (an infinity at a body's centre as "inf").
    var number = function (t) { return /^[-+]?inf$/.test(t) ? (t[0] === '-' ? -Infinity : Infinity) : Number(t); };
    var first = number(values[0]);
    var largest = 0;
    values.forEach(function (v) {
      var change = number(v) - first;
      if (!(Math.abs(change) <= Math.abs(largest))) largest = change;
    });
    $('jacobi').appendChild(definitions([
      ['at the start', values[0]],
      ['at the end', values[values.length - 1]],
      ['change over the run (end − start)', String(number(values[values.length - 1]) - first)],
      ['largest change from the start', String(largest)],
    ]));
    note.textContent = 'From the CSV\'s ' + values.length + ' rows (the built-in run\'s report keeps its form).';
    $('jacobi').appendChild(note);
  }

  function showRun(answer, args) {
    $('results').hidden = false;
    $('report').textContent = text(answer.report);
    $('download-report').href = blobAddress(answer.report, 'text/plain');
    $('download-csv').href = blobAddress(answer.csv, 'text/csv');
    lastReport = answer.report;
    pictures.rotating = answer.picture;
    pictures.inertial = answer.inertial;
    if (answer.picture) $('download-svg').href = blobAddress(answer.picture, 'image/svg+xml');
    if (answer.inertial) $('download-inertial').href = blobAddress(answer.inertial, 'image/svg+xml');
    $('link').href = addressOf(args);
    showPicture();
    showJacobi(text(answer.report), text(answer.csv));
    var notes = answer.messages.concat(answer.plotMessages || []);
    $('warnings').textContent = notes.join('\n');
  }

  // The buttons between runs; the focus leaves Stop before it is disabled,
  // for a keyboard's user.
  function idle() {
    var hadFocus = document.activeElement === $('stop');
    $('run').disabled = false;
    $('stop').disabled = true;
    if (hadFocus) $('run').focus();
  }

  function startWorker() {
    var source = $('selvorin-script').textContent;
    var address = URL.createObjectURL(new Blob([source], {type: 'text/javascript'}));
    worker = new Worker(address);
    URL.revokeObjectURL(address);
    worker.onmessage = function (event) { answered(event.data); };
  }

  var pendingArgs = null;

  function answered(answer) {
    if (answer.kind === 'described') {
      described(answer);
    } else if (answer.kind === 'progress') {
      $('progress').max = answer.steps;
      $('progress').value = answer.step;
      $('progress-text').textContent = 'step ' + answer.step + ' of ' + answer.steps;
    } else if (answer.kind === 'ran') {
      idle();
      if (answer.status !== 0 && !answer.report) {
        $('progress').value = 0;
        $('progress-text').textContent = answer.status === 1 ? 'not run' : 'ended early';
        showError(answer.messages.length > 0 ? answer.messages
                                              : ['selvorin-orbit ended with status ' + answer.status]);
        return;
      }
      // (Ended early: the bar stays at the last step reached.)
      if (answer.status === 0) $('progress').value = $('progress').max;
      $('progress-text').textContent = answer.status === 0 ? 'done' : 'ended early';
      showRun(answer, pendingArgs);
      setState('done');
    } else if (answer.kind === 'drawn') {
      pictures.rotating = answer.picture;
      if (answer.picture) $('download-svg').href = blobAddress(answer.picture, 'image/svg+xml');
      $('warnings').textContent = answer.messages.join('\n');
      showPicture();
    } else if (answer.kind === 'failed') {
      idle();
      showError([answer.message]);
    }
  }

  function described(answer) {
    $('version').textContent = '(' + answer.version + ')';
    help = answer.help;
    plotHelp = answer.plotHelp;
    Array.prototype.forEach.call(document.querySelectorAll('[data-plot-option]'), function (box) {
      box.closest('.toggle').hidden = !listed(box.dataset.plotOption, plotHelp);
    });
    Array.prototype.forEach.call(document.querySelectorAll('fieldset[data-option]'),
                                 function (e) { e.hidden = !listed(e.dataset.option); });
    showSystems(answer.systems);
    defaults = defaultsFrom(help);
    var hints = hintsFrom(help);
    FIELDS.forEach(function (f) {
      var option = $(f).dataset.option.slice(2);
      // (Not where the words are about other options: the radii's unit.)
      var hint = hints[option];
      if ($(f).tagName === 'INPUT' && hint && hint.indexOf('--') < 0) $(f).placeholder = hint;
    });
    fill(defaults);
    var params = new URLSearchParams(location.search);
    fillFromAddress(params);
    showCommand();
    idle();
    setState('ready');
    if (params.get('run') === '1') runNow();
  }

  function runNow() {
    clearMessages();
    clearResults();
    pendingArgs = options();
    showCommand();
    var hadFocus = document.activeElement === $('run');
    $('stop').disabled = false;
    if (hadFocus) $('stop').focus();
    $('run').disabled = true;
    $('progress').value = 0;
    $('progress-text').textContent = 'running';
    setState('running');
    worker.postMessage({kind: 'run', args: pendingArgs, plotArgs: plotOptions()});
  }

  function stop() {
    worker.terminate();
    startWorker();
    idle();
    $('progress-text').textContent = 'stopped';
    setState('stopped');
    $('run').focus();
  }

  function pageMain() {
    startWorker();
    $('run-form').addEventListener('submit', function (event) {
      event.preventDefault();
      if (!$('run').disabled) runNow();
    });
    $('stop').addEventListener('click', stop);
    // Escape stops a run too, wherever the focus is.
    document.addEventListener('keydown', function (event) {
      if (event.key === 'Escape' && !$('stop').disabled) stop();
    });
    $('reset').addEventListener('click', function () {
      startOverride = null;
      fromAddress = [];
      FLAGS.forEach(function (f) { $(f).checked = false; });
      clearMessages();
      fill(defaults);
      showCommand();
    });
    $('inertial').addEventListener('change', showPicture);
    Array.prototype.forEach.call(document.querySelectorAll('[data-plot-option]'), function (box) {
      box.addEventListener('change', function () {
        if (lastReport && !$('run').disabled) {
          worker.postMessage({kind: 'draw', report: lastReport, plotArgs: plotOptions()});
        }
      });
    });
    FIELDS.forEach(function (f) {
      $(f).addEventListener('input', function () {
        fromAddress = fromAddress.filter(function (g) { return g !== (START.indexOf(f) >= 0 ? 'x' : f); });
        if (START.indexOf(f) >= 0) startOverride = null;
        showCommand();
      });
    });
    $('method').addEventListener('change', function () {
      fromAddress = [];
      showMethod();
      showCommand();
    });
    $('system').addEventListener('change', showCommand);
    FLAGS.forEach(function (f) { $(f).addEventListener('change', showCommand); });
    worker.postMessage({kind: 'describe'});
  }

  if (typeof document === 'undefined') {
    workerMain();
  } else {
    pageMain();
  }
})();
