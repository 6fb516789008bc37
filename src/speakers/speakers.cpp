// The speakers room: diarization models, the diarization run and speaker text
// live beside this file; the diarization program itself is tools/sherpa-diarize.
