// Web views (the editing control and the browser pane) draw through Qt Quick, which draws with OpenGL by
// default. Where the display offers no OpenGL (an X server without GLX, a remote display), Qt Quick is
// switched to its software renderer instead, so that the views still show rather than ending the
// program. Call once, after the application object exists and before the first web view is made.
#pragma once

namespace platform {

void PrepareWebViews();

}  // namespace platform
