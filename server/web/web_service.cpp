/*
 * Joins the web service's parts to the dispatcher. An HTTP call is offered to the pages first and
 * goes to the JSON API when they do not take it. The dispatcher in turn holds two callbacks into
 * this object, one that takes arrived calls and one that passes on client changes, set for as long
 * as the object lives.
 */
#include "web_service.h"

#include "ltrace_unit.h"
#include "web_pages.h"

TWebService::TWebService(const TWebSettings& Settings, TRequestDispatcher& Dispatcher,
                         const std::vector<TCommand>& Commands)
    : fDispatcher(Dispatcher), fSessions(Settings.DureeSession),
      fApi(Dispatcher, Commands, fAccounts, fSessions),
      fHttp([this](const THttpCall& Call, TRespond Respond) {
          if (!ServePage(Call, Respond)) {
              fApi.Handle(Call, Respond);
          }
      }) {
    fDispatcher.TakeCallsBeside([this] { fHttp.TakeArrived(); });
    fDispatcher.OnClientChanged([this](const std::string& Client) { fApi.Changes().Changed(Client); });
}

TWebService::~TWebService() {
    // Both callbacks capture this, so they are removed before the members they use are destroyed.
    fDispatcher.TakeCallsBeside(nullptr);
    fDispatcher.OnClientChanged(nullptr);
}

bool TWebService::Start(const TWebSettings& Settings) {
    std::string cause;
    // Accounts that cannot be loaded, or an empty list, are only traced: the listener starts all
    // the same.
    if (!fAccounts.Load(cause)) {
        M.Error("Service web :", cause);
    } else if (fAccounts.Accounts().empty()) {
        M.Warning("Service web : aucun utilisateur dans", TUserAccounts::DefaultFileName,
                  "; ajoutez-en avec --tool utilisateur ajouter NOM --role ROLE");
    }
    if (!fHttp.Start(Settings)) {
        return false;
    }
    fApi.SetSecure(fHttp.Secure());
    return true;
}

std::unique_ptr<TWebService> StartWebService(const TWebSettings& Settings, TRequestDispatcher& Dispatcher,
                                             const std::vector<TCommand>& Commands) {
    if (Settings.Port == 0) {
        return nullptr;
    }
    auto service = std::make_unique<TWebService>(Settings, Dispatcher, Commands);
    // On failure the service is destroyed on return, which also takes its callbacks off the
    // dispatcher.
    if (!service->Start(Settings)) {
        return nullptr;
    }
    return service;
}
