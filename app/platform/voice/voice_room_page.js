// Drives one room of the room service's client for the program's voice session. The program
// sends commands through kestrinVoice.command(); everything the room does goes back as one
// JSON event per call of the channel's bridge.post().
'use strict';

(function () {
  const lk = window.LivekitClient;
  let bridge = null;
  const queued = [];
  let room = null;
  let options = { agentConnectTimeoutMs: 20000 };
  let agentIdentity = null;
  let agentTimer = null;
  let ending = false;
  let listenOnly = false;
  let nextToken = 1;
  const tokenWaits = new Map();
  const typedIds = new Set();
  const levelTimers = new Set();

  function post(event) {
    const text = JSON.stringify(event);
    if (bridge) bridge.post(text);
    else queued.push(text);
  }

  function describe(error) {
    if (!error) return 'unknown error';
    return error.message || String(error);
  }

  // The program's token source, asked every time the client needs a token.
  function requestToken() {
    const id = nextToken++;
    return new Promise((resolve, reject) => {
      tokenWaits.set(id, { resolve, reject });
      post({ type: 'tokenRequest', id });
    });
  }

  function reportParticipant() {
    const local = room ? room.localParticipant : null;
    post({
      type: 'participant',
      present: !!(local && local.sid),
      microphone: !!(local && local.isMicrophoneEnabled),
      listenOnly,
    });
  }

  function reportConnection(state) {
    const names = {
      connecting: 'connecting',
      connected: 'connected',
      reconnecting: 'reconnecting',
      signalReconnecting: 'reconnecting',
      disconnected: 'disconnected',
    };
    post({ type: 'connection', state: names[state] || 'connecting' });
  }

  function isAgent(participant) {
    return participant && participant.kind === lk.ParticipantKind.AGENT;
  }

  function reportAgent(participant) {
    const state = participant.attributes ? participant.attributes['lk.agent.state'] : undefined;
    post({ type: 'agent', state: state || 'none' });
  }

  function adoptAgent(participant) {
    if (!isAgent(participant) || agentIdentity) return;
    agentIdentity = participant.identity;
    if (agentTimer) {
      clearTimeout(agentTimer);
      agentTimer = null;
    }
    reportAgent(participant);
  }

  function watchLevel(track) {
    const receiver = track.receiver;
    if (!receiver) return;
    let loudest = 0;
    const timer = setInterval(async () => {
      try {
        const stats = await receiver.getStats();
        stats.forEach((entry) => {
          if (entry.type === 'inbound-rtp' && typeof entry.audioLevel === 'number')
            loudest = Math.max(loudest, entry.audioLevel);
        });
        post({ type: 'level', level: loudest });
      } catch (error) {
        // The track went with its connection.
      }
    }, 250);
    levelTimers.add(timer);
  }

  function message(id, kind, text) {
    post({ type: 'message', id, kind, text });
  }

  async function readTranscript(reader, participantInfo) {
    const attributes = reader.info.attributes || {};
    const id = attributes['lk.segment_id'] || reader.info.id;
    const trackId = attributes['lk.transcribed_track_id'] || '';
    const local = room.localParticipant;
    let kind = 'agentTranscript';
    if (typedIds.has(id)) kind = 'userInput';
    else if (participantInfo.identity === local.identity || local.trackPublications.has(trackId))
      kind = 'userTranscript';
    let text = '';
    try {
      for await (const chunk of reader) {
        text += chunk;
        message(id, kind, text);
      }
    } catch (error) {
      post({ type: 'error', kind: 'receiver', detail: describe(error) });
    }
  }

  async function enableMicrophone() {
    try {
      await room.localParticipant.setMicrophoneEnabled(true);
      listenOnly = false;
    } catch (error) {
      // No device to capture from: the call goes on listen-only.
      listenOnly = true;
      post({ type: 'log', text: 'microphone unavailable: ' + describe(error) });
    }
    reportParticipant();
  }

  async function connect(given) {
    options = Object.assign(options, given || {});
    room = new lk.Room({
      adaptiveStream: false,
      dynacast: false,
      singlePeerConnection: false,
      audioCaptureDefaults: { echoCancellation: true, noiseSuppression: true, autoGainControl: true },
    });
    room.on(lk.RoomEvent.ConnectionStateChanged, (state) => {
      if (!ending) reportConnection(state);
    });
    room.on(lk.RoomEvent.Disconnected, (reason) => {
      if (ending) return;
      if (reason !== lk.DisconnectReason.CLIENT_INITIATED)
        post({ type: 'error', kind: 'connection', detail: 'the room closed (' + reason + ')' });
    });
    room.on(lk.RoomEvent.ParticipantConnected, adoptAgent);
    room.on(lk.RoomEvent.ParticipantAttributesChanged, (changed, participant) => {
      if (participant.identity === agentIdentity) reportAgent(participant);
    });
    room.on(lk.RoomEvent.ParticipantDisconnected, (participant) => {
      if (ending || participant.identity !== agentIdentity) return;
      post({ type: 'agentFailure', failure: 'left' });
    });
    room.on(lk.RoomEvent.TrackSubscribed, (track) => {
      if (track.kind !== lk.Track.Kind.Audio) return;
      const element = track.attach();
      document.body.appendChild(element);
      watchLevel(track);
    });
    room.on(lk.RoomEvent.LocalTrackPublished, reportParticipant);
    room.on(lk.RoomEvent.TrackMuted, reportParticipant);
    room.on(lk.RoomEvent.TrackUnmuted, reportParticipant);
    room.registerTextStreamHandler('lk.transcription', readTranscript);

    const token = await requestToken();
    await room.connect(token.serverUrl, token.participantToken, { autoSubscribe: true });
    reportConnection(room.state);
    room.remoteParticipants.forEach(adoptAgent);
    if (!agentIdentity) {
      agentTimer = setTimeout(() => {
        agentTimer = null;
        if (!agentIdentity && !ending) post({ type: 'agentFailure', failure: 'timedOut' });
      }, options.agentConnectTimeoutMs);
    }
    // The participant is reported once its microphone is settled, on or listen-only.
    await enableMicrophone();
  }

  async function sendText(text) {
    try {
      const info = await room.localParticipant.sendText(text, { topic: 'lk.chat' });
      typedIds.add(info.id);
      message(info.id, 'userInput', text);
    } catch (error) {
      post({ type: 'error', kind: 'sender', detail: describe(error) });
      throw error;
    }
  }

  async function setMicrophone(enabled) {
    // Unmuting a listen-only call tries the microphone again: one may have been plugged in.
    if (enabled) await enableMicrophone();
    else await room.localParticipant.setMicrophoneEnabled(false);
    reportParticipant();
  }

  function stopLocal() {
    if (!room) return;
    room.localParticipant.audioTrackPublications.forEach((publication) => {
      if (publication.track) publication.track.stop();
    });
  }

  function stopRemote() {
    if (!room) return;
    levelTimers.forEach((timer) => clearInterval(timer));
    levelTimers.clear();
    room.remoteParticipants.forEach((participant) => {
      participant.audioTrackPublications.forEach((publication) => {
        if (publication.track) {
          publication.track.detach().forEach((element) => element.remove());
          publication.track.stop();
        }
      });
    });
  }

  async function end() {
    ending = true;
    if (agentTimer) clearTimeout(agentTimer);
    tokenWaits.forEach((wait) => wait.reject(new Error('Voice conversation ended')));
    tokenWaits.clear();
    if (room) await room.disconnect();
  }

  const commands = {
    connect: (args) => connect(args.options),
    sendText: (args) => sendText(args.text),
    setMicrophone: (args) => setMicrophone(args.enabled),
    stopLocal: async () => stopLocal(),
    stopRemote: async () => stopRemote(),
    end: () => end(),
  };

  window.kestrinVoice = {
    command(request) {
      const run = commands[request.name];
      const done = run ? Promise.resolve().then(() => run(request)) : Promise.reject(new Error('unknown command'));
      done.then(
        () => post({ type: 'reply', id: request.id, ok: true }),
        (error) => post({ type: 'reply', id: request.id, ok: false, error: describe(error) }),
      );
    },
    token(answer) {
      const wait = tokenWaits.get(answer.id);
      if (!wait) return;
      tokenWaits.delete(answer.id);
      if (answer.ok) wait.resolve(answer);
      else wait.reject(new Error(answer.error));
    },
  };

  new QWebChannel(qt.webChannelTransport, (channel) => {
    bridge = channel.objects.bridge;
    queued.splice(0).forEach((text) => bridge.post(text));
    post({ type: 'ready', ok: !!lk, error: lk ? '' : 'The room client is not part of this build.' });
  });
})();
