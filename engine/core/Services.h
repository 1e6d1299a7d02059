#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <typeindex>

namespace engine {

// The outside packages the game talks to (advert SDK and networks, game services, browser),
// each kept under the narrow interface it is reached by. The program provides them at start;
// a test provides its own double. Fetching one that nobody provided logs one line per
// interface and returns null, so the caller skips its request and the game goes on.
class Services {
public:
    // Provides (or replaces) the service reached as T. T is always named
    // (provide<Browser>(...)), so a service is never filed under its implementation's type.
    template <class T>
    void provide(std::shared_ptr<std::type_identity_t<T>> service) {
        services_[std::type_index(typeid(T))] = std::move(service);
    }
    template <class T>
    void remove() {
        services_.erase(std::type_index(typeid(T)));
    }

    // The service reached as T, or null (one log line per interface the first time).
    template <class T>
    T* get() {
        auto found = services_.find(std::type_index(typeid(T)));
        if (found == services_.end() || !found->second) {
            reportMissing(typeid(T));
            return nullptr;
        }
        return static_cast<T*>(found->second.get());
    }
    // Whether T has been provided; never logs.
    template <class T>
    bool has() const {
        auto found = services_.find(std::type_index(typeid(T)));
        return found != services_.end() && found->second;
    }

private:
    void reportMissing(const std::type_info& type);

    std::map<std::type_index, std::shared_ptr<void>> services_;
    std::set<std::type_index> reported_;
};

// The readable name of a type for log lines ("platform::Browser").
std::string typeName(const std::type_info& type);

} // namespace engine
