// The development room: the part of the room service's protocol the JavaScript client needs,
// on loopback, with one agent participant that listens, thinks and speaks a canned answer.
//   node voice_room_server.cjs --port N --clip reply.ogg --reply reply.txt
// The token secret comes in KESTRIN_VOICE_ROOM_SECRET; the port listened on is printed as
// "voice-room listening on PORT".
'use strict';

const crypto = require('node:crypto');
const fs = require('node:fs');
const http = require('node:http');
const { WebSocketServer } = require('ws');
const { RTCPeerConnection, MediaStreamTrack, RtpPacket, RtpHeader } = require('werift');
const lk = require('@livekit/protocol');

const HEARD_TEXT = 'What can you help me with today?';
const FRAME_MS = 20;
// Opus frames longer than this carry sound; silence codes to a few bytes.
const VOICED_BYTES = 40;

function argument(name, fallback) {
  const at = process.argv.indexOf('--' + name);
  return at > 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback;
}

const secret = process.env.KESTRIN_VOICE_ROOM_SECRET || '';
const replyText = fs.readFileSync(argument('reply', ''), 'utf8').trim();
const clip = readOggOpus(argument('clip', ''));

// The Opus packets of an Ogg file, without its two header packets.
function readOggOpus(path) {
  let data;
  try {
    data = fs.readFileSync(path);
  } catch (error) {
    return [];
  }
  const packets = [];
  let pending = [];
  let offset = 0;
  while (offset + 27 <= data.length && data.toString('latin1', offset, offset + 4) === 'OggS') {
    const segments = data[offset + 26];
    const table = data.subarray(offset + 27, offset + 27 + segments);
    let body = offset + 27 + segments;
    for (const size of table) {
      pending.push(data.subarray(body, body + size));
      body += size;
      if (size < 255) {
        packets.push(Buffer.concat(pending));
        pending = [];
      }
    }
    offset = body;
  }
  return packets.slice(2);
}

function base64url(buffer) {
  return Buffer.from(buffer).toString('base64').replace(/=+$/, '').replace(/\+/g, '-').replace(/\//g, '_');
}

// The claims of a token signed with the room's secret, or null.
function verifyToken(token) {
  const parts = String(token || '').split('.');
  if (parts.length !== 3 || !secret) return null;
  const expected = base64url(crypto.createHmac('sha256', secret).update(parts[0] + '.' + parts[1]).digest());
  const given = Buffer.from(parts[2]);
  if (given.length !== expected.length || !crypto.timingSafeEqual(given, Buffer.from(expected))) return null;
  try {
    const claims = JSON.parse(Buffer.from(parts[1], 'base64url').toString('utf8'));
    if (!claims.video || !claims.video.roomJoin || !claims.video.room || !claims.sub) return null;
    if (claims.exp && claims.exp * 1000 < Date.now()) return null;
    return claims;
  } catch (error) {
    return null;
  }
}

const rooms = new Map();
let nextSid = 1;

function sid(prefix) {
  return prefix + '_' + (nextSid++).toString(36).padStart(6, '0');
}

function peerConnection() {
  return new RTCPeerConnection({
    iceInterfaceAddresses: { udp4: '127.0.0.1' },
    iceUseIpv6: false,
  });
}

// One user in a room, with the agent that serves them.
class Session {
  constructor(socket, claims) {
    this.socket = socket;
    this.roomName = claims.video.room;
    const agents = (claims.roomConfig && claims.roomConfig.agents) || [];
    this.agentName = agents.length ? agents[0].agentName : 'kestrin-voice';
    this.user = new lk.ParticipantInfo({
      sid: sid('PA'),
      identity: claims.sub,
      name: claims.name || claims.sub,
      state: lk.ParticipantInfo_State.ACTIVE,
      kind: lk.ParticipantInfo_Kind.STANDARD,
      permission: new lk.ParticipantPermission({ canSubscribe: true, canPublish: true, canPublishData: true }),
      joinedAt: BigInt(Math.floor(Date.now() / 1000)),
      version: 1,
    });
    this.agentTrack = new lk.TrackInfo({
      sid: sid('TR'),
      type: lk.TrackType.AUDIO,
      source: lk.TrackSource.MICROPHONE,
      name: 'agent-voice',
      mimeType: 'audio/opus',
    });
    this.agent = null;
    this.userTracks = new Map();
    this.publisher = peerConnection();
    this.subscriber = null;
    this.channel = null;
    this.sequence = 1;
    this.state = 'initializing';
    this.busy = false;
    this.closed = false;
    this.timers = new Set();
    this.voiced = 0;
    this.quiet = 0;
    this.rtp = { sequence: Math.floor(Math.random() * 60000), timestampBase: Math.floor(Math.random() * 1e9), startedAt: Date.now() };

    this.publisher.onDataChannel.subscribe((channel) => this.adoptChannel(channel));
    this.publisher.onTrack.subscribe((track) => this.listenTo(track));
    this.publisher.connectionStateChange.subscribe((state) => {
      if (state === 'connected') this.later(300, () => this.agentJoins());
    });
    socket.on('message', (data) => this.receive(data));
    socket.on('close', () => this.close());
    this.send({
      case: 'join',
      value: new lk.JoinResponse({
        room: new lk.Room({ sid: sid('RM'), name: this.roomName, creationTime: BigInt(Math.floor(Date.now() / 1000)) }),
        participant: this.user,
        otherParticipants: [],
        serverVersion: '1.9.0',
        serverInfo: new lk.ServerInfo({ version: '1.9.0', protocol: 15, edition: lk.ServerInfo_Edition.Standard }),
        subscriberPrimary: false,
        pingTimeout: 15,
        pingInterval: 5,
      }),
    });
  }

  later(ms, run) {
    const timer = setTimeout(() => {
      this.timers.delete(timer);
      if (!this.closed) run();
    }, ms);
    this.timers.add(timer);
  }

  send(message) {
    if (this.socket.readyState !== 1) return;
    this.socket.send(new lk.SignalResponse({ message }).toBinary());
  }

  async receive(data) {
    let request;
    try {
      request = lk.SignalRequest.fromBinary(new Uint8Array(data));
    } catch (error) {
      return;
    }
    const { case: kind, value } = request.message;
    try {
      if (kind === 'offer') await this.answerPublisher(value);
      else if (kind === 'answer') await this.subscriber.setRemoteDescription({ type: 'answer', sdp: value.sdp });
      else if (kind === 'trickle') await this.addCandidate(value);
      else if (kind === 'addTrack') this.publishUserTrack(value);
      else if (kind === 'mute') this.muteUserTrack(value);
      else if (kind === 'ping') this.send({ case: 'pong', value });
      else if (kind === 'pingReq')
        this.send({ case: 'pongResp', value: new lk.Pong({ lastPingTimestamp: value.timestamp, timestamp: BigInt(Date.now()) }) });
      else if (kind === 'leave') this.socket.close();
    } catch (error) {
      console.error('voice-room: ' + kind + ' failed: ' + (error && error.stack ? error.stack : error));
    }
  }

  async answerPublisher(offer) {
    await this.publisher.setRemoteDescription({ type: 'offer', sdp: offer.sdp });
    await this.publisher.setLocalDescription(await this.publisher.createAnswer());
    const answer = this.publisher.localDescription;
    this.send({ case: 'answer', value: new lk.SessionDescription({ type: 'answer', sdp: answer.sdp, id: offer.id }) });
  }

  async addCandidate(trickle) {
    const target = trickle.target === lk.SignalTarget.SUBSCRIBER ? this.subscriber : this.publisher;
    if (!target || !trickle.candidateInit) return;
    const init = JSON.parse(trickle.candidateInit);
    if (!init.candidate) return;
    await target.addIceCandidate(init);
  }

  publishUserTrack(request) {
    const track = new lk.TrackInfo({
      sid: sid('TR'),
      type: request.type,
      source: request.source,
      name: request.name,
      muted: request.muted,
      mimeType: 'audio/opus',
    });
    this.userTracks.set(track.sid, track);
    this.user.tracks.push(track);
    this.send({ case: 'trackPublished', value: new lk.TrackPublishedResponse({ cid: request.cid, track }) });
  }

  muteUserTrack(request) {
    const track = this.userTracks.get(request.sid);
    if (track) track.muted = request.muted;
  }

  adoptChannel(channel) {
    if (channel.label !== '_reliable') return;
    this.channel = channel;
    const streams = new Map();
    channel.onMessage.subscribe((data) => {
      if (typeof data === 'string') return;
      let packet;
      try {
        packet = lk.DataPacket.fromBinary(new Uint8Array(data));
      } catch (error) {
        return;
      }
      const { case: kind, value } = packet.value;
      if (kind === 'streamHeader' && value.topic === 'lk.chat') {
        if (value.inlineContent && value.inlineContent.length)
          this.typed(value.streamId, Buffer.from(value.inlineContent).toString('utf8'));
        else streams.set(value.streamId, []);
      } else if (kind === 'streamChunk' && streams.has(value.streamId)) {
        streams.get(value.streamId).push(Buffer.from(value.content));
      } else if (kind === 'streamTrailer' && streams.has(value.streamId)) {
        const text = Buffer.concat(streams.get(value.streamId)).toString('utf8');
        streams.delete(value.streamId);
        this.typed(value.streamId, text);
      }
    });
  }

  // The agent's stream of one text: a header, the text in chunks, a trailer.
  sendText(topic, text, attributes) {
    if (!this.channel || !this.agent) return;
    const streamId = crypto.randomUUID();
    const packet = (value) =>
      new lk.DataPacket({
        kind: lk.DataPacket_Kind.RELIABLE,
        participantIdentity: this.agent.identity,
        participantSid: this.agent.sid,
        sequence: this.sequence++,
        value,
      }).toBinary();
    const bytes = Buffer.from(text, 'utf8');
    this.channel.send(Buffer.from(packet({
      case: 'streamHeader',
      value: new lk.DataStream_Header({
        streamId,
        timestamp: BigInt(Date.now()),
        topic,
        mimeType: 'text/plain',
        totalLength: BigInt(bytes.length),
        attributes,
        contentHeader: { case: 'textHeader', value: new lk.DataStream_TextHeader({ operationType: lk.DataStream_OperationType.CREATE }) },
      }),
    })));
    this.channel.send(Buffer.from(packet({
      case: 'streamChunk',
      value: new lk.DataStream_Chunk({ streamId, chunkIndex: 0n, content: bytes }),
    })));
    this.channel.send(Buffer.from(packet({ case: 'streamTrailer', value: new lk.DataStream_Trailer({ streamId, reason: '' }) })));
  }

  setAgentState(state) {
    if (!this.agent) return;
    this.state = state;
    this.agent.attributes['lk.agent.state'] = state;
    this.agent.version += 1;
    this.send({ case: 'update', value: new lk.ParticipantUpdate({ participants: [this.agent] }) });
  }

  agentJoins() {
    if (this.agent || this.agentName === 'missing') return;
    this.agent = new lk.ParticipantInfo({
      sid: sid('PA'),
      identity: 'agent-' + this.agentName,
      name: this.agentName,
      state: lk.ParticipantInfo_State.ACTIVE,
      kind: lk.ParticipantInfo_Kind.AGENT,
      attributes: { 'lk.agent.state': 'initializing' },
      tracks: [this.agentTrack],
      isPublisher: true,
      permission: new lk.ParticipantPermission({ canSubscribe: true, canPublish: true, canPublishData: true }),
      joinedAt: BigInt(Math.floor(Date.now() / 1000)),
      version: 1,
    });
    this.send({ case: 'update', value: new lk.ParticipantUpdate({ participants: [this.agent] }) });
    this.offerAgentVoice().catch((error) => console.error('voice-room: subscriber offer failed: ' + error));
    this.later(400, () => this.setAgentState('listening'));
    if (this.agentName === 'leaving') this.later(1500, () => this.agentLeaves());
  }

  agentLeaves() {
    if (!this.agent) return;
    this.agent.state = lk.ParticipantInfo_State.DISCONNECTED;
    this.agent.version += 1;
    this.send({ case: 'update', value: new lk.ParticipantUpdate({ participants: [this.agent] }) });
    this.agent = null;
  }

  async offerAgentVoice() {
    this.subscriber = peerConnection();
    this.voice = new MediaStreamTrack({ kind: 'audio', id: this.agentTrack.sid });
    const transceiver = this.subscriber.addTransceiver(this.voice, { direction: 'sendonly' });
    transceiver.sender.streamId = this.agent.sid + '|' + this.agentTrack.sid;
    await this.subscriber.setLocalDescription(await this.subscriber.createOffer());
    const offer = this.subscriber.localDescription;
    this.send({ case: 'offer', value: new lk.SessionDescription({ type: 'offer', sdp: offer.sdp, id: 1 }) });
  }

  listenTo(track) {
    if (track.kind !== 'audio') return;
    track.onReceiveRtp.subscribe((rtp) => {
      if (this.state !== 'listening' || this.busy) return;
      if (rtp.payload.length > VOICED_BYTES) {
        this.voiced += 1;
        this.quiet = 0;
      } else if (++this.quiet > 10) {
        this.voiced = 0;
      }
      if (this.voiced * FRAME_MS >= 1000) {
        this.voiced = 0;
        const trackSid = [...this.userTracks.keys()][0] || '';
        this.turn(crypto.randomUUID(), HEARD_TEXT, trackSid);
      }
    });
  }

  typed(streamId, text) {
    if (!text.trim() || this.busy) return;
    this.turn(streamId, text, '');
  }

  // One exchange: thinking, the user's words back as their transcript, then the spoken answer
  // with its transcript, then listening again.
  turn(segmentId, heard, trackSid) {
    this.busy = true;
    this.setAgentState('thinking');
    const attributes = { 'lk.segment_id': segmentId, 'lk.transcription_final': 'true' };
    if (trackSid) attributes['lk.transcribed_track_id'] = trackSid;
    this.sendText('lk.transcription', heard, attributes);
    this.later(600, () => {
      this.setAgentState('speaking');
      this.sendText('lk.transcription', replyText, {
        'lk.segment_id': crypto.randomUUID(),
        'lk.transcription_final': 'true',
        'lk.transcribed_track_id': this.agentTrack.sid,
      });
      this.speak(() => {
        this.busy = false;
        this.setAgentState('listening');
      });
    });
  }

  speak(done) {
    const packets = clip.length ? clip : [];
    let index = 0;
    const started = Date.now();
    const step = () => {
      if (this.closed) return;
      if (index >= packets.length) {
        this.later(200, done);
        return;
      }
      if (this.voice) {
        const elapsed = Date.now() - this.rtp.startedAt;
        const header = new RtpHeader({
          payloadType: 111,
          sequenceNumber: this.rtp.sequence,
          timestamp: (this.rtp.timestampBase + elapsed * 48) >>> 0,
          marker: index === 0,
        });
        this.rtp.sequence = (this.rtp.sequence + 1) & 0xffff;
        this.voice.writeRtp(new RtpPacket(header, packets[index]));
      }
      index += 1;
      this.later(Math.max(0, started + index * FRAME_MS - Date.now()), step);
    };
    if (!packets.length) this.later(1500, done);
    else step();
  }

  close() {
    if (this.closed) return;
    this.closed = true;
    this.timers.forEach((timer) => clearTimeout(timer));
    this.timers.clear();
    this.publisher.close().catch(() => {});
    if (this.subscriber) this.subscriber.close().catch(() => {});
    const room = rooms.get(this.roomName);
    if (room) {
      room.delete(this);
      if (!room.size) rooms.delete(this.roomName);
    }
  }
}

function tokenOf(url) {
  return url.searchParams.get('access_token');
}

const server = http.createServer((request, response) => {
  const url = new URL(request.url, 'http://127.0.0.1');
  if (url.pathname === '/rtc/validate') {
    const ok = verifyToken(tokenOf(url)) !== null;
    response.writeHead(ok ? 200 : 401, { 'Content-Type': 'text/plain' });
    response.end(ok ? 'success' : 'invalid token');
    return;
  }
  if (url.pathname === '/rooms') {
    response.writeHead(200, { 'Content-Type': 'application/json' });
    response.end(JSON.stringify([...rooms.keys()]));
    return;
  }
  response.writeHead(404, { 'Content-Type': 'text/plain' });
  response.end('not found');
});

const sockets = new WebSocketServer({ noServer: true });
server.on('upgrade', (request, socket, head) => {
  const url = new URL(request.url, 'http://127.0.0.1');
  const claims = url.pathname === '/rtc' ? verifyToken(tokenOf(url)) : null;
  if (!claims) {
    socket.end('HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\nConnection: close\r\n\r\n');
    return;
  }
  sockets.handleUpgrade(request, socket, head, (ws) => {
    const session = new Session(ws, claims);
    if (!rooms.has(session.roomName)) rooms.set(session.roomName, new Set());
    rooms.get(session.roomName).add(session);
  });
});

server.listen(Number(argument('port', '0')), '127.0.0.1', () => {
  process.stdout.write('voice-room listening on ' + server.address().port + '\n');
});

const stop = () => {
  rooms.forEach((room) => room.forEach((session) => session.close()));
  process.exit(0);
};
process.on('SIGTERM', stop);
process.on('SIGINT', stop);
