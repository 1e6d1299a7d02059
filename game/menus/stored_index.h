#pragma once
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// The entry of a scene list that a stored index chooses ("LevelID", "TruckID", an upgrade
// level). An index the list does not hold is a configuration error: it throws, the engine logs
// one line naming the object and component, and that call is abandoned.
template <class T>
const T& storedIndexEntry(const std::vector<T>& list, std::string_view listName, std::string_view key, int index) {
    if (index < 0 || index >= static_cast<int>(list.size()))
        throw std::out_of_range("\"" + std::string(key) + "\" holds " + std::to_string(index) + ", outside " +
                                std::string(listName) + " (" + std::to_string(list.size()) + " entries)");
    return list[static_cast<size_t>(index)];
}

} // namespace game
