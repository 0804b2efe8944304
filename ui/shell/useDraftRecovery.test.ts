import { describe, expect, it } from 'vitest';
import { draftDocument, draftProfile } from './useDraftRecovery';

const state = { chapters: [{ filename: '01-arrival.md', title: 'Arrival' }] } as Parameters<typeof draftDocument>[1];

describe('what a journal entry belongs to', () => {
  it.each([
    ['manuscript/01-arrival.md', { kind: 'chapter', filename: '01-arrival.md', title: 'Arrival' }, null],
    ['notes/outline.md', { kind: 'note', filename: 'outline.md', title: 'Outline' }, null],
    ['profiles/character/mara.md', null, { type: 'character', filename: 'mara.md' }],
    ['profiles/mara.md', null, null],
    ['profiles/character/old/mara.md', null, null],
    ['manuscript/part/01.md', null, null],
    ['elsewhere/x.md', null, null],
  ])('%s', (relpath, doc, profile) => {
    expect(draftDocument(relpath, state)).toEqual(doc);
    expect(draftProfile(relpath)).toEqual(profile);
  });
});
