#pragma once
#include <future>
#include <utility>

namespace engine {

// How work meant for the background runs: on a thread of its own on the desktop (Background.cpp);
// in the browser build, which has no threads on a page served without cross-origin isolation,
// when its result is first asked for (WebBackground.cpp).
extern const std::launch backgroundLaunch;

template <class Work>
auto runInBackground(Work&& work) {
    return std::async(backgroundLaunch, std::forward<Work>(work));
}

} // namespace engine
