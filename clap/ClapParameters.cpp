/*
 * Bridges the processor's ranged parameters to CLAP's params extension in both directions. Host
 * values arrive as events through applyHostEvents and are written straight into the parameter and
 * the raw value the processor reads. A bit in pendingSync then tells the main thread to update the
 * state tree and editor attachments in syncHostChanges. Edits from the editor reach the listener
 * callbacks, enter the lock-free ownChanges queue, and become output events in writeOwnChanges.
 * Changes that overflowed the queue are replayed from the current value and gesture state.
 * Per-parameter flags live in 32-bit masks with one bit per index.
 */
#include "ClapParameters.h"

#include "ClapPlugin.h"

#include <cmath>
#include <cstring>

namespace KelvarisLum::Clap
{
namespace
{
// Room for every parameter in one 32-bit mask.
static_assert (sizeof (std::uint32_t) * 8 >= 17, "parameter masks hold one bit per parameter");

// The capacity is the buffer's byte size, including the terminator.
void copyText (const juce::String& text, char* buffer, std::size_t capacity)
{
    // CopyToUTF8 never splits a character and always terminates.
    text.copyToUTF8 (buffer, capacity);
}

// An optional sign, then an optional point, must be followed by a digit. "-.5" and "3 dB" pass;
// "-" and "abc" fail.
bool startsLikeANumber (const juce::String& text)
{
    auto p = text.trimStart().getCharPointer();

    if (*p == '+' || *p == '-')
        ++p;

    if (*p == '.')
        ++p;

    return juce::CharacterFunctions::isDigit (*p);
}
} // namespace

//==============================================================================
ParameterBridge::ParameterBridge (KelvarisLumAudioProcessor& p) : processor (p)
{
    const auto& parameters = processor.getParameters();
    entries.reserve ((size_t) parameters.size());

    for (auto* parameter : parameters)
    {
        Entry entry;
        entry.parameter = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        // Parameters that are not ranged are left out and never shown to the host.
        if (entry.parameter == nullptr)
            continue;

        entry.parameterId = entry.parameter->getParameterID();
        // The processor reads this raw value, so applyHostValue stores into it directly.
        entry.rawValue = processor.parameters.getRawParameterValue (entry.parameterId);
        entry.id = idForParameterId (entry.parameterId);
        entry.isBool = dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr;
        entry.isChoice = dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr;
        entries.push_back (entry);
    }

    // Listeners are added only once the vector is complete, so no callback sees a partly built
    // list.
    for (auto& entry : entries)
        entry.parameter->addListener (this);
}

ParameterBridge::~ParameterBridge()
{
    for (auto& entry : entries)
        entry.parameter->removeListener (this);
}

// The id depends only on the parameter ID string, so it stays the same across sessions and builds.
clap_id ParameterBridge::idForParameterId (const juce::String& parameterId)
{
    // FNV-1a over the UTF-8 bytes; the one value hosts read as "no parameter" is avoided.
    std::uint32_t hash = 2166136261u;

    for (auto p = parameterId.toRawUTF8(); *p != 0; ++p)
    {
        hash ^= (std::uint8_t) *p;
        hash *= 16777619u;
    }

    // The single hash equal to CLAP_INVALID_ID is moved down by one.
    return hash == CLAP_INVALID_ID ? hash - 1 : hash;
}

// Either pointer may be null; request_flush is then skipped in the listener callbacks.
void ParameterBridge::setHost (const clap_host_t* h, const clap_host_params_t* params)
{
    host = h;
    hostParams = params;
}

//==============================================================================
const ParameterBridge::Entry* ParameterBridge::find (clap_id id) const
{
    const auto index = indexOf (id);
    return index >= 0 ? &entries[(size_t) index] : nullptr;
}

// A linear search, returning -1 for an id that no entry has.
int ParameterBridge::indexOf (clap_id id) const
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].id == id)
            return (int) i;

    return -1;
}

// getValue is normalised to 0..1, and convertFrom0to1 maps it back to the plain range the host
// sees.
double ParameterBridge::plainValueOf (const Entry& entry) const
{
    return entry.parameter->convertFrom0to1 (entry.parameter->getValue());
}

uint32_t ParameterBridge::count() const
{
    return (uint32_t) entries.size();
}

bool ParameterBridge::getInfo (uint32_t index, clap_param_info_t& info) const
{
    if (index >= entries.size())
        return false;

    const auto& entry = entries[index];
    const auto& range = entry.parameter->getNormalisableRange();

    // Zeroing first leaves every field not set below empty.
    std::memset (&info, 0, sizeof (info));
    info.id = entry.id;
    info.flags = CLAP_PARAM_IS_AUTOMATABLE;

    if (entry.isBool || entry.isChoice)
        info.flags |= CLAP_PARAM_IS_STEPPED;

    if (entry.isChoice)
        info.flags |= CLAP_PARAM_IS_ENUM;

    info.cookie = nullptr;
    // The name is first limited in characters, then copyText cuts it to the buffer's byte size.
    copyText (entry.parameter->getName (CLAP_NAME_SIZE - 1), info.name, sizeof (info.name));
    info.module[0] = 0;
    // The range and default are in plain units, the same units value events carry.
    info.min_value = range.start;
    info.max_value = range.end;
    info.default_value = entry.parameter->convertFrom0to1 (entry.parameter->getDefaultValue());
    return true;
}

bool ParameterBridge::getValue (clap_id id, double& value) const
{
    const auto* entry = find (id);

    if (entry == nullptr)
        return false;

    value = plainValueOf (*entry);
    return true;
}

bool ParameterBridge::valueToText (clap_id id, double value, char* buffer, uint32_t capacity) const
{
    const auto* entry = find (id);

    if (entry == nullptr || buffer == nullptr || capacity == 0 || ! std::isfinite (value))
        return false;

    const auto& range = entry->parameter->getNormalisableRange();
    // The value is clamped before it is converted: with a range of 0..10, a request for 12 shows
    // the text for 10.
    const auto plain = juce::jlimit (range.start, range.end, (float) value);
    copyText (entry->parameter->getText (entry->parameter->convertTo0to1 (plain), 0), buffer, capacity);
    return true;
}

bool ParameterBridge::isAcceptedText (const Entry& entry, const juce::String& text) const
{
    // After trimming, a choice's text must exactly match one of its names; contains compares
    // case-sensitively here.
    if (entry.isChoice)
        return static_cast<juce::AudioParameterChoice*> (entry.parameter)->choices.contains (text.trim());

    if (entry.isBool)
    {
        const auto word = text.trim().toLowerCase();
        // Bool words are matched without regard to case, after lower-casing.
        return juce::StringArray { "on", "off", "yes", "no", "true", "false", "1", "0" }.contains (word);
    }

    return startsLikeANumber (text);
}

bool ParameterBridge::textToValue (clap_id id, const char* text, double& value) const
{
    const auto* entry = find (id);

    if (entry == nullptr || text == nullptr)
        return false;

    const auto string = juce::String::fromUTF8 (text);

    // The framework's readers turn any text into some value; garbage must not pass as 0.
    if (! isAcceptedText (*entry, string))
        return false;

    // Choice and bool text is passed trimmed, as it was matched; numbers go through as typed.
    const auto textForFramework = entry->isChoice || entry->isBool ? string.trim() : string;
    value = entry->parameter->convertFrom0to1 (entry->parameter->getValueForText (textForFramework));
    return true;
}

//==============================================================================
void ParameterBridge::applyHostValue (int index, double plainValue)
{
    // index comes from indexOf and is already known to be valid.
    auto& entry = entries[(size_t) index];
    const auto& range = entry.parameter->getNormalisableRange();
    auto plain = juce::jlimit (range.start, range.end, (float) plainValue);

    // Stepped parameters are rounded, so a choice value of 2.6 becomes 3 and a bool value of 0.4
    // becomes 0.
    if (entry.isBool || entry.isChoice)
        plain = (float) juce::roundToInt (plain);

    entry.parameter->setValue (entry.parameter->convertTo0to1 (plain));
    // The processor reads this raw value; it is the same one the framework would store.
    entry.rawValue->store (entry.parameter->convertFrom0to1 (entry.parameter->getValue()));
    // For index 3 this sets bit 8; the main thread picks it up in syncHostChanges.
    pendingSync.fetch_or (1u << index);
}

bool ParameterBridge::applyHostEvent (const clap_event_header_t& event)
{
    // Only core param-value events of full size are applied; every other event is ignored.
    if (event.space_id != CLAP_CORE_EVENT_SPACE_ID || event.type != CLAP_EVENT_PARAM_VALUE
        || event.size < sizeof (clap_event_param_value_t))
        return false;

    const auto& valueEvent = reinterpret_cast<const clap_event_param_value_t&> (event);
    const auto index = indexOf (valueEvent.param_id);

    // Unknown ids and non-finite values are dropped.
    if (index < 0 || ! std::isfinite (valueEvent.value))
        return false;

    applyHostValue (index, valueEvent.value);
    return true;
}

void ParameterBridge::applyHostEvents (const clap_input_events_t* events)
{
    // If the list or its functions are missing, no events are applied.
    if (events == nullptr || events->size == nullptr || events->get == nullptr)
        return;

    const auto size = events->size (events);

    for (uint32_t i = 0; i < size; ++i)
        if (const auto* event = events->get (events, i))
            applyHostEvent (*event);
}

bool ParameterBridge::hasChangesForMainThread() const
{
    return pendingSync.load() != 0;
}

bool ParameterBridge::hasDeliveredEdits() const
{
    return editsDelivered.load();
}

bool ParameterBridge::takeDeliveredEdits()
{
    // Reading and clearing happen in one step, so each delivery is taken only once.
    return editsDelivered.exchange (false);
}

void ParameterBridge::syncHostChanges()
{
    // All pending bits are claimed and cleared at once; bits set after this wait for the next
    // call.
    const auto pending = pendingSync.exchange (0);

    if (pending == 0)
        return;

    // It is held for the whole loop because sendValueChangedMessageToListeners below also reaches
    // this bridge's own listener.
    const ScopedSilence silence (*this);

    for (size_t i = 0; i < entries.size(); ++i)
    {
        if ((pending & (1u << i)) == 0)
            continue;

        auto& entry = entries[i];
        // This is the value applyHostValue stored, already clamped and rounded.
        const auto plain = entry.rawValue->load();

        // The tree is what the state is saved from; the framework only updates it itself
        // when it sets the value on its own.
        auto tree = processor.parameters.state.getChildWithProperty ("id", entry.parameterId);

        if (tree.isValid())
            tree.setProperty ("value", plain, nullptr);

        // Attachments of an open editor follow the new value; our own listener stays silent.
        entry.parameter->sendValueChangedMessageToListeners (entry.parameter->getValue());
    }
}

//==============================================================================
void ParameterBridge::parameterValueChanged (int parameterIndex, float newValue)
{
    // Changes made while silenced, and indices outside the entries, are not queued.
    if (silenced.load() || parameterIndex < 0 || parameterIndex >= (int) entries.size())
        return;

    const auto& entry = entries[(size_t) parameterIndex];
    const ParameterChange change { parameterIndex, ParameterChange::Kind::value,
                                   entry.parameter->convertFrom0to1 (newValue) };

    // When the queue is full, only the bit is kept: writeOwnChanges later sends the current value,
    // so the steps in between are lost but the last value arrives.
    if (! ownChanges.push (change))
        overflowed.fetch_or (1u << parameterIndex);

    // Asks the host to call flush soon, even while audio is not being processed.
    if (host != nullptr && hostParams != nullptr && hostParams->request_flush != nullptr)
        hostParams->request_flush (host);
}

void ParameterBridge::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    if (silenced.load() || parameterIndex < 0 || parameterIndex >= (int) entries.size())
        return;

    const auto bit = 1u << parameterIndex;

    // gesturesOpen follows the editor's own gesture state, which sendLostChanges uses when a
    // gesture event was lost.
    if (gestureIsStarting)
        gesturesOpen.fetch_or (bit);
    else
        gesturesOpen.fetch_and (~bit);

    const auto kind = gestureIsStarting ? ParameterChange::Kind::gestureBegin : ParameterChange::Kind::gestureEnd;

    if (! ownChanges.push ({ parameterIndex, kind, 0.0 }))
        gesturesLost.fetch_or (bit);

    if (host != nullptr && hostParams != nullptr && hostParams->request_flush != nullptr)
        hostParams->request_flush (host);
}

bool ParameterBridge::pushOwnChange (const clap_output_events_t& events, const ParameterChange& change)
{
    const auto id = entries[(size_t) change.index].id;

    if (change.kind == ParameterChange::Kind::value)
    {
        // -1 in note_id, port, channel and key makes the value apply to the parameter as a whole.
        clap_event_param_value_t event {};
        // The header fields are size, time 0, event space, type, and flags 0.
        event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
        event.param_id = id;
        event.cookie = nullptr;
        event.note_id = -1;
        event.port_index = -1;
        event.channel = -1;
        event.key = -1;
        event.value = change.plainValue;
        // try_push returns false when the host's list is full, and the caller then holds the
        // change back.
        return events.try_push (&events, &event.header);
    }

    clap_event_param_gesture_t event {};
    const auto type = change.kind == ParameterChange::Kind::gestureBegin ? CLAP_EVENT_PARAM_GESTURE_BEGIN
                                                                         : CLAP_EVENT_PARAM_GESTURE_END;
    event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, (uint16_t) type, 0 };
    event.param_id = id;
    return events.try_push (&events, &event.header);
}

bool ParameterBridge::sendOwnChange (const clap_output_events_t& events, const ParameterChange& change)
{
    const auto bit = 1u << change.index;
    const auto isBegin = change.kind == ParameterChange::Kind::gestureBegin;
    const auto isEnd = change.kind == ParameterChange::Kind::gestureEnd;

    // Gestures never nest: a begin for a gesture the host has open, or an end for one it has
    // not (after a lost event), would leave the host's touch state wrong for good.
    if ((isBegin && (gesturesOpenAtHost & bit) != 0) || (isEnd && (gesturesOpenAtHost & bit) == 0))
        return true;

    // A refused push leaves gesturesOpenAtHost unchanged, so a retry sends the same change again.
    if (! pushOwnChange (events, change))
        return false;

    // An edit is complete at a gesture end, or at a value outside any gesture open at the host. In
    // begin, value, value, end only the end counts; a lone value counts at once.
    const auto completesAnEdit = isEnd || (! isBegin && (gesturesOpenAtHost & bit) == 0);

    if (isBegin)
        gesturesOpenAtHost |= bit;
    else if (isEnd)
        gesturesOpenAtHost &= ~bit;

    if (completesAnEdit)
        editsDelivered.store (true);

    return true;
}

bool ParameterBridge::sendLostChanges (const clap_output_events_t& events, int index, bool valueLost,
                                       bool gestureLost)
{
    const auto bit = 1u << index;
    const auto openAtHost = (gesturesOpenAtHost & bit) != 0;
    // After a lost gesture event the editor's current state is what counts; otherwise the host's
    // view stands.
    const auto open = gestureLost ? (gesturesOpen.load() & bit) != 0 : openAtHost;
    const ParameterChange begin { index, ParameterChange::Kind::gestureBegin, 0.0 };
    const ParameterChange current { index, ParameterChange::Kind::value, plainValueOf (entries[(size_t) index]) };
    const ParameterChange end { index, ParameterChange::Kind::gestureEnd, 0.0 };

    // The host learns where the gesture stands now, with the current value inside it.
    if (open && ! openAtHost && ! sendOwnChange (events, begin))
        return false;

    if (valueLost && ! sendOwnChange (events, current))
        return false;

    // With open true and openAtHost false, a begin and the value are sent and the gesture is left
    // open. With open false and openAtHost true, an end closes it.
    return open || ! openAtHost || sendOwnChange (events, end);
}

void ParameterBridge::writeOwnChanges (const clap_output_events_t* events)
{
    if (events == nullptr || events->try_push == nullptr)
        return;

    // A change the host's list refused last time goes first, so the order is kept.
    if (hasHeldBack)
    {
        // If the held-back change is refused again, nothing else is sent this time, which keeps
        // the order.
        if (! sendOwnChange (*events, heldBack))
            return;

        hasHeldBack = false;
    }

    ParameterChange change;

    // The change is already popped, so a refused one has to be kept in heldBack.
    while (ownChanges.pop (change))
    {
        if (! sendOwnChange (*events, change))
        {
            heldBack = change;
            hasHeldBack = true;
            return;
        }
    }

    // Changes that did not fit in the queue: the current value, and the gesture as it stands.
    auto lostValues = overflowed.exchange (0);
    auto lostGestures = gesturesLost.exchange (0);

    for (size_t i = 0; i < entries.size() && (lostValues | lostGestures) != 0; ++i)
    {
        const auto bit = 1u << i;

        if (((lostValues | lostGestures) & bit) == 0)
            continue;

        if (! sendLostChanges (*events, (int) i, (lostValues & bit) != 0, (lostGestures & bit) != 0))
        {
            // Bits already sent were cleared below, so only the rest return. A begin sent before
            // the failure is not repeated, because sendOwnChange skips a begin the host already
            // has open.
            overflowed.fetch_or (lostValues);
            gesturesLost.fetch_or (lostGestures);
            return;
        }

        lostValues &= ~bit;
        lostGestures &= ~bit;
    }
}

//==============================================================================
namespace
{
// Returns null for an unknown plugin, which makes every params call below fail or report zero.
ParameterBridge* bridgeOf (const clap_plugin_t* plugin)
{
    auto* instance = Plugin::from (plugin);
    return instance != nullptr ? instance->parameterBridge() : nullptr;
}

uint32_t paramsCount (const clap_plugin_t* plugin)
{
    auto* bridge = bridgeOf (plugin);
    return bridge != nullptr ? bridge->count() : 0;
}

bool paramsGetInfo (const clap_plugin_t* plugin, uint32_t index, clap_param_info_t* info)
{
    auto* bridge = bridgeOf (plugin);
    return bridge != nullptr && info != nullptr && bridge->getInfo (index, *info);
}

bool paramsGetValue (const clap_plugin_t* plugin, clap_id id, double* value)
{
    auto* bridge = bridgeOf (plugin);
    return bridge != nullptr && value != nullptr && bridge->getValue (id, *value);
}

bool paramsValueToText (const clap_plugin_t* plugin, clap_id id, double value, char* buffer, uint32_t capacity)
{
    auto* bridge = bridgeOf (plugin);
    return bridge != nullptr && bridge->valueToText (id, value, buffer, capacity);
}

bool paramsTextToValue (const clap_plugin_t* plugin, clap_id id, const char* text, double* value)
{
    auto* bridge = bridgeOf (plugin);
    return bridge != nullptr && value != nullptr && bridge->textToValue (id, text, *value);
}

// Flush goes through the instance rather than straight to the bridge.
void paramsFlush (const clap_plugin_t* plugin, const clap_input_events_t* in, const clap_output_events_t* out)
{
    if (auto* instance = Plugin::from (plugin))
        instance->flushParameters (in, out);
}

// The initialisation is positional, so this order must match the fields of clap_plugin_params_t.
const clap_plugin_params_t paramsTable { paramsCount, paramsGetInfo, paramsGetValue,
                                         paramsValueToText, paramsTextToValue, paramsFlush };
} // namespace

// One static table serves every instance; each call tells instances apart by its plugin pointer.
const clap_plugin_params_t* paramsExtension()
{
    return &paramsTable;
}
} // namespace KelvarisLum::Clap
