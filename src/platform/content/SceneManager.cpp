/*
 * Forwards scene queries and requests to the current engine, which holds the scene records; a
 * Scene carries just an integer handle, with 0 meaning no scene. Engine::current() throws when
 * there is no engine, so only the calls that test Engine::exists() first can be made without one.
 */
#include "platform/content/SceneManager.h"

#include "platform/core/Engine.h"

namespace engine {

bool Scene::IsValid() const { return handle_ != 0 && Engine::exists() && Engine::current().SceneExists(handle_); }
const std::string& Scene::name() const { return Engine::current().SceneName(handle_); }
const std::string& Scene::path() const { return Engine::current().ScenePath(handle_); }
bool Scene::isLoaded() const { return Engine::exists() && Engine::current().IsLoaded(handle_); }
// Builds the full root list just to count it, which walks the engine's objects on each call.
int Scene::rootCount() const { return static_cast<int>(GetRootGameObjects().size()); }
std::vector<GameObject*> Scene::GetRootGameObjects() const { return Engine::current().RootObjects(handle_); }

void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) { Engine::current().RequestLoad(name, mode); }

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
  return Engine::current().RequestLoad(name, mode);
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene scene) {
  return Engine::current().RequestUnload(scene);
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
  // An unknown name gives handle 0, which is not loaded, so the result is null.
  return Engine::current().RequestUnload(GetSceneByName(name));
}

Scene SceneManager::GetActiveScene() { return Engine::current().activeScene(); }
bool SceneManager::SetActiveScene(Scene scene) { return Engine::current().SetActiveScene(scene); }
Scene SceneManager::GetSceneByName(const std::string& name) { return Engine::current().FindScene(name); }
// The scene that DontDestroyOnLoad creates is counted too, once it exists.
int SceneManager::sceneCount() { return static_cast<int>(Engine::current().loadedScenes().size()); }

Scene SceneManager::GetSceneAt(int index) {
  const auto scenes = Engine::current().loadedScenes();
  // Indices follow creation order and shift when an earlier scene unloads.
  return index >= 0 && static_cast<size_t>(index) < scenes.size() ? scenes[static_cast<size_t>(index)] : Scene();
}

Event<Scene, LoadSceneMode>& SceneManager::sceneLoaded() { return Engine::current().sceneLoaded(); }
Event<Scene>& SceneManager::sceneUnloaded() { return Engine::current().sceneUnloaded(); }

}  // namespace engine
