import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import type { ModelInfo } from './models';
import { ModelPicker } from './ModelPicker';

function model(id: string, name: string, over: Partial<ModelInfo> = {}): ModelInfo {
  return { id, name, is_free: false, cost_input_per_million: 0.5, output_modalities: ['text'], is_moderated: false, ...over };
}

const models = [
  model('openai/gpt-4o-mini', 'GPT-4o mini', { cost_input_per_million: 0.15 }),
  model('deepseek/deepseek-chat', 'DeepSeek Chat', { cost_input_per_million: 0.14 }),
  model('x-ai/grok-2', 'Grok 2', { cost_input_per_million: 2 }),
  model('x-ai/grok-vision', 'Grok Vision', { cost_input_per_million: 2, output_modalities: ['text', 'image'] }),
  model('meta-llama/llama-free', 'Llama Free', { is_free: true, cost_input_per_million: 0 }),
];

let latest: { defaultModel: string; starred: string[] } = { defaultModel: '', starred: [] };

function Harness({ list = models, initialDefault = '', contentMode = 'general' }: { list?: ModelInfo[]; initialDefault?: string; contentMode?: string }) {
  const [defaultModel, setDefaultModel] = useState(initialDefault);
  const [costTier, setCostTier] = useState('standard');
  const [textOnly, setTextOnly] = useState(true);
  const [starred, setStarred] = useState<string[]>([]);
  latest = { defaultModel, starred };
  return (
    <ModelPicker
      models={list}
      defaultModel={defaultModel}
      onDefaultModelChange={setDefaultModel}
      costTier={costTier}
      onCostTierChange={setCostTier}
      textOnly={textOnly}
      onTextOnlyChange={setTextOnly}
      starred={starred}
      onStarredChange={setStarred}
      contentMode={contentMode}
    />
  );
}

const allModels = () => screen.getByRole('group', { name: 'All Models' });
const shownNames = () =>
  [...allModels().querySelectorAll('button[title^="Select "]')].map((b) => b.getAttribute('title')!.replace('Select ', ''));

afterEach(cleanup);

describe('ModelPicker', () => {
  it('narrows All Models with the tier and text-only filter, and warns for a hidden default', async () => {
    const user = userEvent.setup();
    render(<Harness initialDefault="x-ai/grok-2" />);
    expect(within(allModels()).getByText('(4 shown)')).toBeTruthy();
    expect(shownNames()).not.toContain('Grok Vision');
    expect(screen.queryByRole('alert')).toBeNull();

    fireEvent.change(screen.getByLabelText('Model Cost Tier'), { target: { value: '1' } });
    expect(shownNames()).toEqual(['GPT-4o mini', 'DeepSeek Chat', 'Llama Free']);
    expect(screen.getByRole('alert').textContent).toMatch(/^Your selected model is outside the current tier filter\./);

    fireEvent.change(screen.getByLabelText('Model Cost Tier'), { target: { value: '0' } });
    expect(shownNames()).toEqual(['Llama Free']);

    fireEvent.change(screen.getByLabelText('Model Cost Tier'), { target: { value: '3' } });
    await user.click(screen.getByRole('switch', { name: 'Text-Only Models' }));
    expect(screen.getByRole('switch').getAttribute('title')).toBe('Text-only filter off');
    expect(shownNames()).toContain('Grok Vision');
    expect(latest.defaultModel).toBe('x-ai/grok-2');
  });

  it('shows the empty-list message when nothing passes', () => {
    render(<Harness list={[model('openai/gpt-4o', 'GPT-4o')]} contentMode="explicit" />);
    expect(within(allModels()).getByText('(0 shown)')).toBeTruthy();
    expect(screen.getByText('No models match the current tier and filter. Try loosening the settings above.')).toBeTruthy();
  });

  it('keeps staff picks and favourites outside the filters; stars append and remove without selecting', async () => {
    const user = userEvent.setup();
    render(<Harness contentMode="explicit" initialDefault="openai/gpt-4o-mini" />);
    const picks = screen.getByRole('group', { name: '★ Staff Picks' });
    expect(within(picks).getByText('Fast, capable, low cost')).toBeTruthy();
    expect(within(picks).getByTitle('Select GPT-4o mini').getAttribute('aria-pressed')).toBe('true');
    expect(shownNames()).not.toContain('GPT-4o mini');
    expect(screen.queryByRole('group', { name: '★ My Favorites' })).toBeNull();

    await user.click(within(allModels()).getByRole('button', { name: 'Add to favorites: Grok 2' }));
    await user.click(within(picks).getByRole('button', { name: 'Add to favorites: DeepSeek Chat' }));
    expect(latest.starred).toEqual(['x-ai/grok-2', 'deepseek/deepseek-chat']);
    const favourites = screen.getByRole('group', { name: '★ My Favorites' });
    await user.click(within(favourites).getByRole('button', { name: 'Remove from favorites: Grok 2' }));
    await user.click(within(allModels()).getByRole('button', { name: 'Add to favorites: Grok 2' }));
    expect(latest.starred).toEqual(['deepseek/deepseek-chat', 'x-ai/grok-2']);
    expect(latest.defaultModel).toBe('openai/gpt-4o-mini');

    await user.click(within(allModels()).getByTitle('Select DeepSeek Chat'));
    expect(latest.defaultModel).toBe('deepseek/deepseek-chat');
  });

  it('offers a free text field while the list is empty', async () => {
    const user = userEvent.setup();
    render(<Harness list={[]} />);
    expect(screen.getByText('Test your connection above to load the model list.')).toBeTruthy();
    await user.type(screen.getByPlaceholderText('e.g. openai/gpt-4o-mini'), 'custom/any thing');
    expect(latest.defaultModel).toBe('custom/any thing');
  });
});
