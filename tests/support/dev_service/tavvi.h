#pragma once

class DevServiceFixtures;
class FakeService;

// The short-drama studio under /api/studio/tavvi, kept in a small store for the run:
// - a session per organisation ("x-org-id"; "dev-readonly-org" and the demo
//   account's "org-harbor-studio" are read-only) with models of
//   each kind and their pricing (speech models with and without "requiresVoice"), credits
//   with "perUsd" and visual styles;
// - projects in pages of 20 by "offset", seeded from the folder's project routes (the
//   fixture project "dev-tavvi-lantern"), with "dev-tavvi-styles", whose saves refuse
//   per-episode styles as an older server does (422), filler projects for a second page and
//   "dev-tavvi-hundred", a project of 100 episodes at its end;
//   creation; saves checked against the version (409 "Project changed; reload before saving");
// - the development-only POST /api/studio/tavvi/dev/projects/{id}/touch, which changes the
//   server copy (the last episode's shots and the settings) and its version, so a merge and a
//   conflict can be tried by hand;
// - the generation jobs (TavviJobs) in pages of 20 by "offset": submissions and operations
//   answering the same jobs for the same "key", jobs walking their courses over the polls,
//   job actions, workflow control, story recovery, downloads and PNG thumbnails; models whose
//   name holds "fail" or "uncertain" end their jobs "failed" or "needs_reconciliation";
// - the delivery manifests (TavviDelivery), canned for "dev-tavvi-delivery";
// - the writing assistant (tavvi_assistant.h): answers for each kind of target, and a cut, a
//   failed and an empty answer; the history of "dev-tavvi-assistant"; the material import at
//   once and text extraction by file name (tavvi_extraction.h);
// - the material import's background jobs (TavviImportJobs), "dev-tavvi-lantern" holding a
//   needs_attention import as its latest.
void registerTavviDevService(FakeService &service, const DevServiceFixtures &fixtures);
