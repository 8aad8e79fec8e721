#pragma once

// What the embedded web engine needs of the process before the application object exists:
// the build's return scheme registered as a web scheme, so that navigations to it reach the
// captcha page's decision, and OpenGL contexts shared between windows. The host's main
// calls it first, before QApplication.
void prepareProcessBeforeApplication();
