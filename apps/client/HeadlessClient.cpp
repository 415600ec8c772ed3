/*
 * Runs the client from start-up to exit status. The data folder, configuration, options and start
 * scene are settled in that order, and a failure in the folder, an option or the scene returns
 * before the loop begins. A console object is then wired to standard input, message boxes and
 * typed commands, and the engine runs until something quits it. Afterwards the last lines are
 * printed and the links made here are cut.
 */
#include "client/HeadlessClient.h"

#include <csignal>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "GameTypes.h"
#include "client/HeadlessCommands.h"
#include "client/HeadlessConsole.h"
#include "client/StdinLineReader.h"
#include "connection/ClientCore.h"
#include "connection/ServerConfig.h"
#include "platform/content/Resources.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/services/Application.h"
#include "platform/services/PlayerPrefs.h"
#include "presentation/hud/HUDUI.h"
#include "replication/SceneState.h"

namespace {

void OnStopSignal(int) { HeadlessConsole::RequestStopFromSignal(); }

bool UseDataDir(const std::filesystem::path& dir, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir)) {
    error = "--data-dir " + dir.string() + ": " + (ec ? ec.message() : "not a folder");
    return false;
  }
  engine::Application::SetPersistentDataPath(dir);
  engine::PlayerPrefs::Open(dir / engine::PlayerPrefs::kDefaultFileName);
  return true;
}

}  // namespace

int RunHeadlessClient(const HeadlessOptions& options) {
  std::string error;
  // Comes before the configuration is loaded, because that step reports the stored region choice
  // and the preferences must already be open from the chosen folder.
  if (!options.dataDir.empty() && !UseDataDir(options.dataDir, error)) {
    std::cerr << "vantrel-client: " << error << "\n";
    return HeadlessConsole::ExitStartFailed;
  }

  engine::Engine engine;
  RegisterGameTypes();
  // This process is a client: the configuration's loading reports the stored region choice.
  SceneState::isServer = false;
  ServerConfig::EnsureLoaded();
  // Needs the loaded configuration, since the options overwrite single fields of it.
  if (!ApplyHeadlessOptions(options, error)) {
    std::cerr << "vantrel-client: " << error << "\n";
    return HeadlessConsole::ExitBadOptions;
  }
  const std::string startScene = StartScene(options);
  if (engine::Resources::Locate("scenes/" + startScene).empty()) {
    std::cerr << "vantrel-client: no scene \"" << startScene << "\" under " << engine::Resources::root() << "\n";
    return HeadlessConsole::ExitStartFailed;
  }

  StdinLineReader chatInput;
  engine::GameObject* consoleObject = engine::GameObject::Create("HeadlessConsole");
  // The console has to survive the change from a picker scene to the game scene.
  engine.DontDestroyOnLoad(consoleObject);
  engine::Ref<HeadlessConsole> console = consoleObject->AddComponent<HeadlessConsole>();
  console->statusJson = options.statusJson;
  console->secondsLimit = options.seconds;
  console->chatInput = &chatInput;

  // The static callback holds a Ref and tests it on each call, so it does nothing once the console
  // is gone.
  HUDUI::onHeadlessDialog = [console](const std::string& text, const std::vector<std::string>& buttons) {
    if (console) console->PrintDialog(text, buttons);
  };
  HeadlessCommands::Install(*consoleObject, *console, options);

  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  // A reader that goes away must not end the client in the middle of a frame.
  std::signal(SIGPIPE, SIG_IGN);

  engine::SceneManager::LoadScene(startScene);
  engine.Run();
  if (console) {
    console->PrintNewLines();
    // chatInput is a local declared after the engine and so destroyed before it; the console must
    // not keep a pointer to it.
    console->chatInput = nullptr;
  }
  HUDUI::onHeadlessDialog = nullptr;
  return engine::Application::exitCode();
}
