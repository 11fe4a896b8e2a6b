// The interface ids of the VST3 SDK headers (Debian's copy inside the framework) that the
// fixture uses beyond those the SDK's own id units define: the editor and the Linux run loop.
#include <pluginterfaces/gui/iplugview.h>

namespace Steinberg
{
DEF_CLASS_IID (IPlugView)
DEF_CLASS_IID (IPlugFrame)

namespace Linux
{
DEF_CLASS_IID (IRunLoop)
DEF_CLASS_IID (IEventHandler)
DEF_CLASS_IID (ITimerHandler)
} // namespace Linux
} // namespace Steinberg
