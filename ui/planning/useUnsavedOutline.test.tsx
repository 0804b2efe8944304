import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { requestsTo, stubBackend, type SentRequest } from '../api/testBackend';
import { allUnsavedTexts, discardAllUnsaved, saveAllUnsaved } from '../kit/unsavedWork';
import { PlanningScreen } from './PlanningScreen';

const project = { root_path: '/books/tide', title: 'Tide' };
const outline = {
  frontmatter: { target_word_count: 90000, expected_characters: [], expected_locations: [], expected_lore: [], expected_relationships: [], chapters: [] },
  preamble: '# Outline\n\n',
  sections: [{ heading: 'Premise', content: 'A thief.' }],
};

function show() {
  const sent = stubBackend({
    'GET /api/documents/outline': outline,
    'POST /api/documents/outline': { saved: true },
    'POST /api/documents/outline/text': (request: SentRequest) => ({ text: `target: ${request.body.frontmatter.target_word_count}\n` }),
  });
  const onDirtyChange = vi.fn();
  render(<PlanningScreen project={project} onBack={vi.fn()} onDirtyChange={onDirtyChange} onSwitchToRaw={vi.fn()} />);
  return { sent, onDirtyChange };
}

const typeTarget = (value: string) => fireEvent.change(screen.getByPlaceholderText('e.g. 90000'), { target: { value } });

describe('the planning form with unsaved edits', () => {
  afterEach(() => {
    cleanup();
    vi.unstubAllGlobals();
  });

  it('is reported as the outline note with the text its save would write, until it is saved', async () => {
    const { sent } = show();
    await screen.findByText('90,000 words');
    expect(allUnsavedTexts()).toEqual([]);
    typeTarget('1200');
    // Counted at once (the close question asks); its text follows shortly.
    expect(allUnsavedTexts()).toEqual([{ root: '/books/tide', relpath: 'notes/outline.md', title: 'Outline', text: null }]);
    await waitFor(() => expect(allUnsavedTexts()[0]?.text).toBe('target: 1200\n'));
    typeTarget('1250');
    await waitFor(() => expect(allUnsavedTexts()[0]?.text).toBe('target: 1250\n'));
    expect(requestsTo(sent, 'POST /api/documents/outline')).toHaveLength(0);

    expect(await saveAllUnsaved()).toBe(true);
    expect(requestsTo(sent, 'POST /api/documents/outline')[0].body.frontmatter.target_word_count).toBe(1250);
    expect(allUnsavedTexts()).toEqual([]);
  });

  it('is dropped by "Don\'t Save", which tells the workspace the form is clean', async () => {
    const { onDirtyChange } = show();
    await screen.findByText('90,000 words');
    typeTarget('5');
    discardAllUnsaved();
    expect(allUnsavedTexts()).toEqual([]);
    expect(onDirtyChange).toHaveBeenLastCalledWith(false);
  });
});
