#include "accounts/plinth/OLImplGS.h"

#include "accounts/plinth/Errors.h"

namespace KVPublic::OlSdk::Plinth {

namespace {

std::shared_ptr<ErrorsBase>& ErrorsSlot() {
    static std::shared_ptr<ErrorsBase> errors;
    return errors;
}

}  // namespace

engine::Event<const ErrorEventArgs&>& OLImplGS::ErrorOccuredHandler() {
    static engine::Event<const ErrorEventArgs&> event;
    return event;
}

void OLImplGS::OccurError(std::string_view errorCode) {
    std::shared_ptr<ErrorsBase>& errors = ErrorsSlot();
    if (!errors) errors = std::make_shared<Results::Errors>();
    ErrorEventArgs args{std::string(errorCode), errors->ParseErrorCode(errorCode)};
    ErrorOccuredHandler().Invoke(args);
}

void OLImplGS::UseErrors(std::shared_ptr<ErrorsBase> errors) {
    ErrorsSlot() = std::move(errors);
}

}  // namespace KVPublic::OlSdk::Plinth
