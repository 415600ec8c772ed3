#include "client/HeadlessConsole.h"

#include <iostream>
#include <memory>

#include "client/HeadlessStatus.h"
#include "client/HudCommands.h"
#include "client/StdinLineReader.h"
#include "connection/ClientCore.h"
#include "connection/NetworkClientState.h"
#include "events/EventChatMessage.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/services/Application.h"
#include "presentation/hud/HUDUI.h"
#include "replication/ClientState.h"

VANTREL_REFLECT(HeadlessConsole) {}

void HeadlessConsole::RequestStop(int exitCode) {
  if (!stopExitCode_) stopExitCode_ = exitCode;
}

void HeadlessConsole::RequestStopFromSignal() { signalStop_ = 1; }

void HeadlessConsole::EndAtPicker() {
  PrintNewLines();
  // Wins over a stop already under way (Ctrl-C, the time limit), which would otherwise end with 0.
  stopExitCode_ = ExitPicker;
  engine::Application::Quit(ExitPicker);
}

void HeadlessConsole::PrintDialog(std::string_view message, const std::vector<std::string>& buttons) {
  std::string line = "dialog " + OneLine(message) + " [";
  for (size_t i = 0; i < buttons.size(); ++i) line += (i == 0 ? "" : "|") + buttons[i];
  Print(line + "]");
}

void HeadlessConsole::PrintLine(const std::string& line) {
  PrintNewLines();
  Print(line);
}

bool HeadlessConsole::inputEnded() { return chatInput == nullptr || chatInput->finished(); }

void HeadlessConsole::Awake() {
  // Weak links: a console destroyed later than a new one was made must not take the lines with it. Each
  // line is kept as it is added: the console keeps only its last eight, and a connection's first frame
  // writes more.
  const engine::Ref<HeadlessConsole> self(this);
  ClientCore::onConsoleMessage = [self](std::string_view text) {
    if (self) self->heard_.push_back("console " + OneLine(text));
  };
  HUDUI::onChatMessage = [self](std::string_view message) {
    if (self) self->heard_.push_back("chat " + OneLine(message));
  };
  HUDUI::onChatPanelLine = [self](std::string_view line) {
    if (self) self->heard_.push_back("hud chat " + OneLine(line));
  };
}

std::string HeadlessConsole::OneLine(std::string_view text) {
  std::string line;
  line.reserve(text.size());
  for (const char c : text) {
    if (c == '\n') {
      line += "\\n";
    } else if (c != '\r') {
      line += c;
    }
  }
  return line;
}

void HeadlessConsole::ResetStatics() { signalStop_ = 0; }

ClientCore* HeadlessConsole::FindCore() {
  if (!core_) core_ = engine::FindObjectOfType<ClientCore>();
  return core_.get();
}

void HeadlessConsole::Print(const std::string& line) {
  if (output) {
    output(line);
  } else {
    std::cout << line << std::endl;
  }
}

void HeadlessConsole::PrintNewLines() {
  for (const std::string& line : heard_) Print(line);
  heard_.clear();
}

void HeadlessConsole::TakeTypedLines() {
  if (chatInput == nullptr) return;
  for (std::string& line : chatInput->TakeLines()) {
    if (line.empty()) continue;
    // The handlers' commands first (the picker's, the dialog's, the statistics'), then the heads-up
    // display's, which also answer an unknown command.
    if (RunCommand(line)) continue;
    if (HudCommands::Run(
            line, [this](const std::string& reply) { PrintLine(reply); }, commandNames))
      continue;
    chatToSend_.push_back(std::move(line));
  }
}

void HeadlessConsole::SendTypedChat(ClientCore* core) {
  // Lines typed before the handshake completes wait for it.
  if (chatToSend_.empty() || core == nullptr || !core->clientState || !core->clientState->doneHandshake() ||
      core->networkState() != NetworkClientState::Connected)
    return;
  for (std::string& line : chatToSend_) {
    auto chat = std::make_unique<VantrelSync::EventChatMessage>();
    chat->message = std::move(line);
    core->clientState->AddClientEvent(std::move(chat), true);
  }
  chatToSend_.clear();
}

bool HeadlessConsole::RunCommand(std::string_view line) {
  for (const auto& handler : commandHandlers) {
    if (handler && handler(line)) return true;
  }
  return false;
}

void HeadlessConsole::UpdateStop(ClientCore* core) {
  if (!stopExitCode_) return;
  const double now = engine::Time::realtimeSinceStartup();
  const bool connected =
      core != nullptr && core->clientState && core->networkState() != NetworkClientState::Disconnected;
  if (!disconnectRequested_) {
    disconnectRequested_ = true;
    stopStartTime_ = now;
    if (connected) core->clientState->disconnectRequest = true;
  }
  if (!connected || now - stopStartTime_ > DisconnectTimeout) engine::Application::Quit(*stopExitCode_);
}

void HeadlessConsole::Update() {
  const double now = engine::Time::realtimeSinceStartup();
  if (startTime_ < 0) {
    startTime_ = now;
    nextStatusTime_ = now + 1.0;
  }
  ClientCore* core = FindCore();
  if (signalStop_ != 0) RequestStop(ExitNormal);
  if (secondsLimit && now - startTime_ >= *secondsLimit) RequestStop(ExitNormal);

  PrintNewLines();
  if (const HUDUI* hud = HUDUI::instance.get())
    for (const std::string& line : hudWatch_.Changes(*hud)) Print(line);
  // Commands act at once, chat when it can be sent.
  TakeTypedLines();
  SendTypedChat(core);

  ++framesThisSecond_;
  if (now >= nextStatusTime_) {
    fps_ = framesThisSecond_;
    framesThisSecond_ = 0;
    nextStatusTime_ += 1.0;
    // After a stall the next status comes a second from now, not in a burst.
    if (nextStatusTime_ < now) nextStatusTime_ = now + 1.0;
    const HeadlessStatus status = HeadlessStatus::Capture(core, fps_);
    Print(statusJson ? status.ToJson() : status.ToLine());
  }

  UpdateStop(core);
}
