import { describe, expect, it } from 'vitest';
import { ApiFailure } from '../api/client';
import { chooseTurnText, contextLine, failureText } from './companionChat';

describe('the text a question takes along', () => {
  const chapter = () => '# One\n\nText.';
  it.each([
    ['a selection, trimmed, whatever else holds', '  A line.  ', true, true, { text: 'A line.', isFullChapter: false }],
    ['the chapter when the switch is on and it is not held yet', '', true, false, { text: '# One\n\nText.', isFullChapter: true }],
    ['nothing once the conversation holds the chapter', '', true, true, { text: '', isFullChapter: false }],
    ['nothing with the switch off', '', false, false, { text: '', isFullChapter: false }],
    ['nothing for a selection of blanks with the switch off', '   ', false, false, { text: '', isFullChapter: false }],
  ])('%s', (_name, selection, include, established, expected) => {
    expect(chooseTurnText(selection, include, established, chapter)).toEqual(expected);
  });
});

describe('the line above the context', () => {
  it.each([
    ['Using selected text', 'abc', true, true, false],
    ['Selection (new context)', 'abc', true, true, true],
    ['Full chapter will be sent', '', true, true, false],
    ['Chapter text (established)', '', true, true, true],
    ['Chapter text (established)', '', true, false, true],
    ['Chapter text not included', '', true, false, false],
    ['Open a chapter to start', '', false, true, false],
  ])('reads "%s"', (text, selection, chapterOpen, include, established) => {
    expect(contextLine(selection, chapterOpen, include, established).text).toBe(text);
  });

  it('counts the selection in characters', () => {
    expect(contextLine('x'.repeat(1234), true, true, false)).toMatchObject({ kind: 'selection', chars: 1234 });
  });
});

describe('how a failed question reads', () => {
  it.each([
    ['the detail of the reply', new ApiFailure('No API key for OpenRouter.', 400, { detail: 'x' }), null, 'No API key for OpenRouter.'],
    ['the status without a detail', new ApiFailure('Server returned 500.', 500, {}), null, 'Server returned 500.'],
    ['a 502 that is not JSON', new ApiFailure('Server returned 502.', 502, undefined), null, "The AI service returned an error. The text may exceed the model's context window."],
    ['a 503 with an empty body', new ApiFailure('Server returned 503.', 503, null), null, "The AI service returned an error. The text may exceed the model's context window."],
    ['a 502 with a detail', new ApiFailure('The provider is down.', 502, { detail: 'The provider is down.' }), null, 'The provider is down.'],
    ['an unreachable backend', new ApiFailure('Failed to fetch'), null, 'Could not reach the backend. Check that it is running on port 8000.'],
    ['a cancel by the author', new DOMException('aborted', 'AbortError'), 'author', 'Request cancelled. Rephrase your message and try again.'],
    ['the time limit', new DOMException('aborted', 'AbortError'), 'time', 'Request timed out after 180 seconds. Try fewer attachments or a shorter selection.'],
    ['anything else without a message', {}, null, 'Chat request failed.'],
  ] as const)('%s', (_name, error, aborted, text) => {
    expect(failureText(error, aborted)).toBe(text);
  });

  it('shows nothing for a request of a cleared conversation', () => {
    expect(failureText(new DOMException('aborted', 'AbortError'), 'cleared')).toBeNull();
  });
});
