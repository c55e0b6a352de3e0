/*
 * Registers fake write operations on array controllers that record their arguments and return a
 * chosen status. All instances share the two static containers behind performed() and answers(),
 * through which a test reads the calls and sets the replies.
 */
#include "tests/operations/configuration/ControllerDefaultStandIns.h"

#include "core/DeviceOperation.h"
#include "core/DeviceOperationCreator.h"
#include "core/OperationRegistration.h"
#include "core/Vocabulary.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/configuration/Vocabulary.h"

namespace ControllerDefaultStandIns {
namespace {

template <const char *Name>
class RecordingDefault : public Core::DeviceOperation {
public:
    RecordingDefault() : Core::DeviceOperation(7) {}
    Common::string GetName() override { return Name; }
    int GetKind() override { return KIND_WRITE; }
    Core::OperationReturn Visit(Core::Device *) override
    {
        std::string given = Name;
        for (ArgumentList::const_iterator argument = BeginArguments(); argument != EndArguments(); ++argument)
            given +=
                std::string(" ") + argument->second.first.c_str() + "=" + argument->second.second.toString().c_str();
        performed().push_back(given);
        // Uses find rather than indexing, so asking for an answer does not add an empty one to the
        // map.
        const auto answer = answers().find(Name);
        return Core::OperationReturn(
            Common::string(answer == answers().end() ? ATTR_VALUE_STATUS_SUCCESS : answer->second.c_str()));
    }
};

template <const char *Name>
void offer()
{
    Core::registerOperationCreator(ATTR_VALUE_TYPE_ARRAY_CONTROLLER,
                                   new DeviceOperationCreator<RecordingDefault<Name>>());
    Core::attachOperation(ATTR_VALUE_TYPE_ARRAY_CONTROLLER, Name);
}

} // namespace

std::vector<std::string> &performed()
{
    static std::vector<std::string> given;
    return given;
}

std::map<std::string, std::string> &answers()
{
    static std::map<std::string, std::string> told;
    return told;
}

// Answers must be set after this call, since it clears them along with the records of an earlier
// test.
void offerOnControllers()
{
    performed().clear();
    answers().clear();
    offer<OPERATION_WRITE_SET_DRIVE_WRITE_CACHE>();
    offer<OPERATION_WRITE_MANAGE_KVZ_STATE>();
    offer<OPERATION_WRITE_SET_SPARE_MODE>();
}

} // namespace ControllerDefaultStandIns
