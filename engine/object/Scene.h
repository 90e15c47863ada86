#pragma once
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;

// A loaded scene: its name, the file it came from, and its root objects (owned here).
class Scene {
public:
    Scene(std::string name, std::string path) : name_(std::move(name)), path_(std::move(path)) {}
    ~Scene();

    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    int handle() const { return handle_; }
    bool isLoaded() const { return loaded_; }
    std::vector<GameObject*> GetRootGameObjects() const;
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

private:
    friend class Transform;
    friend struct ObjectAccess;
    std::string name_;
    std::string path_;
    int handle_ = 0;
    bool loaded_ = true;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

}  // namespace engine
