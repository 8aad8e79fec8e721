#pragma once

class DevServiceFixtures;
class FakeService;

// Story projects and canvases under /api/studio/projects and /api/studio/canvases, kept in a
// small store for the run. The fixture routes of those paths are its seed, not served as
// they are: the first page and the pages asked for by "cursor", canvas graphs, story
// workspaces and deletion summaries. A text value "now-45s" (or m, h, d) in them becomes that
// moment before the start. Stage updates and graph saves check the lock version (409 when
// stale), a story generation job is queued, then running, then succeeded over its polls and
// leaves a new plan candidate, and a write repeated with its "idempotency-key" gets the first
// answer again. Every other route of the folder is served as written.
void registerStudioDevService(FakeService &service, const DevServiceFixtures &fixtures);
