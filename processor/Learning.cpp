#include "PluginProcessor.h"

void KelvarisLumAudioProcessor::learnFromSpectrum (int)
{
    // Built by the learning change.
}
