import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { PanelWidthToggle } from './PanelWidthToggle';
import { readPanelWidth, usePanelWidth, writePanelWidth, writingCompanionWidthKey } from './panelWidth';

function storageWith(value: string | null): Storage {
  const map = new Map<string, string>();
  if (value !== null) map.set(writingCompanionWidthKey, value);
  return {
    getItem: (k: string) => map.get(k) ?? null,
    setItem: (k: string, v: string) => void map.set(k, v),
  } as Storage;
}

const broken = {
  getItem: () => {
    throw new Error('denied');
  },
  setItem: () => {
    throw new Error('quota');
  },
} as unknown as Storage;

describe('reading a stored panel width', () => {
  it.each([
    ['absent', null, 'compact'],
    ['compact', 'compact', 'compact'],
    ['wide', 'wide', 'wide'],
    ['empty text', '', 'compact'],
    ['other case', 'Wide', 'compact'],
    ['JSON text', '"wide"', 'compact'],
    ['padded', ' wide', 'compact'],
  ])('%s reads as the right width', (_name, stored, expected) => {
    expect(readPanelWidth(writingCompanionWidthKey, () => storageWith(stored))).toBe(expected);
  });

  it('reads compact and ignores writes when storage fails', () => {
    expect(readPanelWidth(writingCompanionWidthKey, () => broken)).toBe('compact');
    expect(() => writePanelWidth(writingCompanionWidthKey, 'wide', () => broken)).not.toThrow();
    const unavailable = () => {
      throw new Error('no storage');
    };
    expect(readPanelWidth(writingCompanionWidthKey, unavailable)).toBe('compact');
  });
});

function Panel({ storageKey }: { storageKey: string }) {
  const [width, setWidth] = usePanelWidth(storageKey);
  return (
    <div data-testid="panel" data-width={width}>
      <PanelWidthToggle width={width} setWidth={setWidth} />
    </div>
  );
}

describe('PanelWidthToggle with its stored choice', () => {
  afterEach(() => {
    cleanup();
    vi.restoreAllMocks();
    window.localStorage.clear();
  });

  it('starts compact, widens, stores the choice and disables the button of the current width', () => {
    render(<Panel storageKey={writingCompanionWidthKey} />);
    const expand = screen.getByRole<HTMLButtonElement>('button', { name: 'Expand right panel' });
    const shrink = screen.getByRole<HTMLButtonElement>('button', { name: 'Shrink right panel' });
    expect(shrink.disabled).toBe(true);
    fireEvent.click(expand);
    expect(screen.getByTestId('panel').dataset.width).toBe('wide');
    expect(window.localStorage.getItem(writingCompanionWidthKey)).toBe('wide');
    expect(expand.disabled).toBe(true);
    expect(shrink.disabled).toBe(false);
  });

  it('keeps working for the visit when storage throws', () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('quota');
    });
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    render(<Panel storageKey="tessaly.profileBuilder.chatWidth" />);
    fireEvent.click(screen.getByRole('button', { name: 'Expand right panel' }));
    expect(screen.getByTestId('panel').dataset.width).toBe('wide');
    fireEvent.click(screen.getByRole('button', { name: 'Shrink right panel' }));
    expect(screen.getByTestId('panel').dataset.width).toBe('compact');
  });
});
