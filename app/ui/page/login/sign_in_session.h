#pragma once

#include "domain/model/reference/person_model.h"
#include "domain/model/reference/weight_zone_model.h"
#include "domain/repository/token_repository.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <functional>
#include <optional>

namespace vm {

// What the sign-in page asks of the session store, registered in the
// container once the store exists (second start-up stage). Tests register
// their own.
struct SignInSession {
    struct AuthRequest {
        QString login;
        QString pin;   // the digit text as typed
        bool app = true;           // check the persons file and make the person current
        bool network = true;       // ask the server first
        bool noException = false;  // a failed server step falls back to the persons file
    };
    using OnUser = std::function<QCoro::Task<>(const PersonModel &)>;

    // True when a person is signed in (with `app` off: the server accepted).
    std::function<QCoro::Task<bool>(AuthRequest, OnUser)> auth;
    // The weighing points the authenticated administrator may bind to.
    std::function<QCoro::Task<QList<AdmWeightZoneModel>>()> getWpList;
    // Builds the current site from the saved settings when there is none.
    std::function<void()> fixCurrentZsk;
    // Downloads the persons list into the persons file.
    std::function<QCoro::Task<bool>()> updatePersonal;
    Obs<std::optional<PersonModel>> *currentUser = nullptr;
    // The token file the last sign-out could not empty, and why.
    Obs<std::optional<TokenRepository::WriteFailure>> *tokenLeft = nullptr;
    ObsList<PersonModel> *personList = nullptr;
};

} // namespace vm
